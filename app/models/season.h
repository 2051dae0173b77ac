#pragma once

// Marks a seasonal book line. Only its presence means anything, so all markers are alike.
class Season final
{
public:
    bool operator==(const Season &) const { return true; }
};
