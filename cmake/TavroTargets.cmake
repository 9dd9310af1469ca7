# Shared settings for every target of the project.

add_library(tavro_options INTERFACE)
# Records are built with designated initialisers that leave defaulted fields out.
target_compile_options(tavro_options INTERFACE -Wall -Wextra -Wno-missing-field-initializers)
target_compile_definitions(tavro_options INTERFACE QT_NO_KEYWORDS)
if(TAVRO_WERROR)
  target_compile_options(tavro_options INTERFACE -Werror)
endif()
if(TAVRO_SANITIZE)
  target_compile_options(tavro_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(tavro_options INTERFACE -fsanitize=address,undefined)
endif()
if(TAVRO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TAVRO_FUZZ needs clang with libFuzzer, e.g. -DCMAKE_CXX_COMPILER=clang++-14")
  endif()
  # Coverage for libFuzzer in every library; the harnesses link the fuzzer itself.
  # libstdc++'s assertions catch an index past a container's end but within its capacity,
  # where AddressSanitizer sees nothing.
  target_compile_options(tavro_options INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_compile_definitions(tavro_options INTERFACE _GLIBCXX_ASSERTIONS)
  target_link_options(tavro_options INTERFACE -fsanitize=address,undefined)
endif()

# tavro_library(Name [deps...]): a static library from every .cpp in the current folder.
function(tavro_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/Sources)
    target_link_libraries(${name} PUBLIC tavro_options ${ARGN})
  else() # headers only
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/Sources)
    target_link_libraries(${name} INTERFACE tavro_options ${ARGN})
  endif()
endfunction()

# tavro_test(Name [deps...]): one GoogleTest executable from every .cpp in the current folder.
function(tavro_test name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE tavro_options GTest::gtest GTest::gmock GTest::gtest_main ${ARGN})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()
