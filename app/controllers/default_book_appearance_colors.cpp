#include "controllers/default_book_appearance_colors.h"

// The two sets list priestInaudible and bishop in opposite orders; the settings rows
// follow whichever set is in use, so the difference is kept as it is.

const RoleColorMap &defaultBookAppearanceColorsLight()
{
    static const RoleColorMap colors{
        {Role::comment, 0xFF9E9E9E},
        {Role::congregationNorth, 0xFF000000},
        {Role::congregationSouth, 0xFF0D47A1},
        {Role::deacon, 0xFF1B5E20},
        {Role::priest, 0xFFB71C1C},
        {Role::bishop, 0xFF4A148C},
        {Role::priestInaudible, 0xFFFF6F00},
        {Role::sectionTitle, 0xFF000000},
        {Role::role, 0xFFE65100},
        {Role::divider, 0xFFBDBDBD},
        {Role::background, 0xFFFFFFFF},
    };
    return colors;
}

const RoleColorMap &defaultBookAppearanceColorsDark()
{
    static const RoleColorMap colors{
        {Role::comment, 0xFF9E9E9E},
        {Role::congregationNorth, 0xFFFFFFFF},
        {Role::congregationSouth, 0xFFB3E5FC},
        {Role::deacon, 0xFFC5E1A5},
        {Role::priest, 0xFFFFF9C4},
        {Role::priestInaudible, 0xFFFFF9C4},
        {Role::bishop, 0xFFCE93D8},
        {Role::sectionTitle, 0xFFFFFFFF},
        {Role::role, 0xFFFFA726},
        {Role::divider, 0xFF616161},
        {Role::background, 0xFF000000},
    };
    return colors;
}
