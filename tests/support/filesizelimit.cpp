/*
 * Lowers the soft RLIMIT_FSIZE and ignores SIGXFSZ while the object lives, then restores both
 * limit and handler.
 */
#include "filesizelimit.h"

#include <csignal>

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    getrlimit(RLIMIT_FSIZE, &saved);
    previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit bounds{bytes, saved.rlim_max};
    setrlimit(RLIMIT_FSIZE, &bounds);
}

FileSizeLimit::~FileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
}
