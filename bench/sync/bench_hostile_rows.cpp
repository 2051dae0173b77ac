// A hostile answer's rows: 20,000 columns each. Prints the time to build one such
// row the way the sync does (keys found by hash once a row is wide), the plain way
// beside it (each key looked up in the list of keys so far), and the time to refuse
// the row for a table of 18 columns, which reads none of its keys.

#include "database/server_row.h"
#include "enums/errors.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QStringList>
#include <QVariantList>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int columns = 20000;

// The plain way: a list scan per key.
qsizetype plainRow(const QJsonObject &object)
{
    QStringList keys;
    QVariantList values;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const qsizetype at = keys.indexOf(it.key());
        if (at >= 0) {
            values[at] = it.value().toVariant();
            continue;
        }
        keys.append(it.key());
        values.append(it.value().toVariant());
    }
    return keys.size();
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QJsonObject object;
    for (int i = 0; i < columns; ++i)
        object.insert(QStringLiteral("column_%1").arg(i), i);

    QElapsedTimer timer;
    timer.start();
    const ServerRow row = ServerRow::fromJson(object);
    const qint64 linear = timer.nsecsElapsed();

    timer.restart();
    const qsizetype plain = plainRow(object);
    const qint64 scanned = timer.nsecsElapsed();

    timer.restart();
    bool refused = false;
    try {
        ServerRow::fromJson(object, 18);
    } catch (const FormatError &) {
        refused = true;
    }
    const qint64 refusal = timer.nsecsElapsed();

    std::printf("one server row of %d columns\n", columns);
    std::printf("  built as the sync builds it:      %8.2f ms (%lld keys)\n", linear / 1e6, static_cast<long long>(row.size()));
    std::printf("  plain (a list scan per key):      %8.2f ms (%lld keys), %.0fx slower\n", scanned / 1e6,
                static_cast<long long>(plain), double(scanned) / double(std::max<qint64>(linear, 1)));
    std::printf("  refused for a table of 18 columns: %8.4f ms (%s)\n", refusal / 1e6, refused ? "refused" : "NOT refused");
    return refused ? 0 : 1;
}
