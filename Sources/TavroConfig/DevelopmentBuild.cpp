#include "TavroConfig/DevelopmentBuild.hpp"

namespace tavro {

bool isDevelopmentBuild()
{
#if defined(TAVRO_DEVELOPMENT_BUILD) && TAVRO_DEVELOPMENT_BUILD
    return true;
#else
    return false;
#endif
}

} // namespace tavro
