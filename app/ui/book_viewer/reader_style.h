#pragma once

#include "controllers/role_map.h"
#include "enums/role.h"
#include "models/language.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QRgb>
#include <QSet>
#include <QString>

#include <optional>

class PreferenceController;

// Everything the reader's rows are drawn from, taken from the settings at one
// moment. The list lays rows out against one snapshot at a time, so a change of
// any setting is one new snapshot and one new generation of laid-out rows, never
// a row drawn half with the old and half with the new values.
class ReaderStyle final
{
public:
    QList<Language> languages;
    Language mainLanguage;
    RoleColorMap colors;
    RoleVisibilityMap roleVisibilities;
    double fontSize = 14.0;
    bool showLanguageDivider = false;
    bool collapseMissingColumns = true;
    QSet<QString> collapsedSections;
    qint64 bookId = 0;
    // The localized names of the roles, by role.
    QHash<int, QString> roleLabels;

    static ReaderStyle fromPreferences(const PreferenceController &preferences, qint64 bookId);

    // The text colour of a line: its role's colour, that of congregationNorth for a
    // line without a role or a role without a colour.
    QRgb lineColor(std::optional<Role> role) const;
    // The colour of a painted part (section title, role label, divider,
    // background), that of congregationNorth when the part has none.
    QRgb partColor(Role part) const;
    bool isSectionCollapsed(qint64 sectionId) const;
    // Whether role labels are shown at all (the visibility of Role::role).
    bool roleLabelsShown() const;
    bool isMainRightToLeft() const { return mainLanguage.textDirection() == Qt::RightToLeft; }

    // A font of the language's families at a pixel size.
    static QFont fontFor(const Language &language, qreal pixelSize, bool italic = false);
    QFont mainFont(qreal pixelSize) const { return fontFor(mainLanguage, pixelSize); }
};
