#pragma once

// Qt's messages while the application object is made, that is while the
// windowing platform starts. A platform that cannot start (no display, an
// unknown -platform) makes Qt abort with a core and a page about reinstalling;
// here the process ends with status 1 instead, and the line in which Qt says
// what failed is its only message. Qt's warning that XDG_RUNTIME_DIR is not set
// is left out: this program does not use Qt's runtime folder, and says itself
// where it listens. Outside its lifetime Qt's messages go where they went before.
class PlatformStartMessages final
{
public:
    PlatformStartMessages();
    ~PlatformStartMessages();
    PlatformStartMessages(const PlatformStartMessages &) = delete;
    PlatformStartMessages &operator=(const PlatformStartMessages &) = delete;
};
