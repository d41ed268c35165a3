// quillory: the desktop application.
#include "desktop.h"

int main(int argc, char** argv) { return quillory::desktop::run(argc, argv); }
