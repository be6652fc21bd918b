// The same host compiled as C++: the installed headers must serve both.
#include "print_page.c"
