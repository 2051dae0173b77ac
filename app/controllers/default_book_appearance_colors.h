#pragma once

#include "controllers/role_map.h"

// The reader's role colours of the light and the dark contrast mode. Built on first
// read and shared for the whole process; a caller that wants to edit one copies it.
// The dark set's keys, in its order, are the roles that have a stored colour and
// (less divider and background) a visibility setting.
const RoleColorMap &defaultBookAppearanceColorsLight();
const RoleColorMap &defaultBookAppearanceColorsDark();
