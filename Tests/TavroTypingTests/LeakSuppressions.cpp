// Qt's D-Bus thread leaves a read buffer of libdbus behind at exit; that is not ours to
// fix, and without this the leak checker of sanitised builds fails the whole program.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}
