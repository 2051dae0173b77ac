// A hostile answer's rows: 20,000 columns each. Prints the time to build one such
// row the way the sync does (keys found by hash once a row is wide), the plain way
// beside it (the same keys and values, each key looked up once in a hash from
// column name to place that is filled as the row grows, with room for every key
// made once), and the time to refuse the row for a table of 18 columns, which
// reads none of its keys. Medians of several runs, the two ways taken in turn.

#include "database/server_row.h"
#include "enums/errors.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QStringList>
#include <QVariantList>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int columns = 20000;
constexpr int runs = 15;

// The plain way: keys and values in arrival order, positions by hash.
struct PlainRow
{
    QStringList keys;
    QVariantList values;
    QHash<QString, qsizetype> positions; // a key's place in keys and values, plus one
};

PlainRow plainRow(const QJsonObject &object)
{
    PlainRow row;
    row.keys.reserve(object.size());
    row.values.reserve(object.size());
    row.positions.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it) {
        // One lookup per key: a new key's slot starts at 0, so places count from 1.
        const QString key = it.key();
        qsizetype &place = row.positions[key];
        if (place > 0) {
            row.values[place - 1] = it.value().toVariant();
            continue;
        }
        row.keys.append(key);
        row.values.append(it.value().toVariant());
        place = row.keys.size();
    }
    return row;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QJsonObject object;
    for (int i = 0; i < columns; ++i)
        object.insert(QStringLiteral("column_%1").arg(i), i);

    std::vector<double> built_ms;
    std::vector<double> plain_ms;
    qsizetype builtKeys = 0;
    qsizetype plainKeys = 0;
    QElapsedTimer timer;
    for (int run = 0; run < runs; ++run) {
        // The rows are freed off the clock.
        timer.start();
        {
            const ServerRow row = ServerRow::fromJson(object);
            built_ms.push_back(timer.nsecsElapsed() / 1e6);
            builtKeys = row.size();
        }
        timer.restart();
        {
            const PlainRow row = plainRow(object);
            plain_ms.push_back(timer.nsecsElapsed() / 1e6);
            plainKeys = row.keys.size();
        }
    }
    const double built = median(built_ms);
    const double plain = median(plain_ms);

    timer.restart();
    bool refused = false;
    try {
        ServerRow::fromJson(object, 18);
    } catch (const FormatError &) {
        refused = true;
    }
    const qint64 refusal = timer.nsecsElapsed();

    std::printf("one server row of %d columns, median of %d runs\n", columns, runs);
    std::printf("  built as the sync builds it:       %8.2f ms (%lld keys)\n", built, static_cast<long long>(builtKeys));
    std::printf("  plain (a hash from name to place): %8.2f ms (%lld keys); the sync's at %.2fx the plain\n", plain,
                static_cast<long long>(plainKeys), built / plain);
    std::printf("  refused for a table of 18 columns: %8.4f ms (%s)\n", refusal / 1e6, refused ? "refused" : "NOT refused");
    return refused ? 0 : 1;
}
