#include "AppTestMain.hpp"

int main(int argc, char** argv)
{
    return tavro::test::runAppTests(argc, argv);
}
