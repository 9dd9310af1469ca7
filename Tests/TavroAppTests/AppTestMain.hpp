#pragma once

namespace tavro::test {

// Runs the program's tests with a QApplication on the offscreen platform (unless the run
// asks for another) and the program's wheel guard, and with configuration and state
// folders of its own, so nothing the tests do reaches the user's folders.
int runAppTests(int argc, char** argv);

} // namespace tavro::test
