#pragma once

#include <QByteArray>
#include <QStringList>

// The exact form of the exchange that a real content server insists on, beyond
// what it needs to answer: the form fields hs, g, t, a, m, d, s in that order and
// nothing else; a sync document without whitespace between tokens whose members
// stand in the prescribed order (version, limit, page, count, request; object,
// field, filter; logic, filter; field, operator, value, table, column), that asks
// for pages of 4000 rows, names for each object exactly the columns the app asks
// for (in its order), puts one group at the top of a filter, and combines with
// "AND" or "OR" only two members or more.
namespace ExchangeForm {

// The page size the app asks for.
constexpr qint64 pageLimit = 4000;

// Both throw RequestError(400) naming the first departure from the form.
void checkFieldOrder(const QStringList &fieldNames);
void checkSyncDocument(const QByteArray &text);

}
