#pragma once

#include <QJsonValue>

#include <optional>

// A JSON number that is a whole number (JSON has no separate integer type).
std::optional<qint64> jsonInteger(const QJsonValue &value);
