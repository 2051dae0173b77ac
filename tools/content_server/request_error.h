#pragma once

#include <QString>

#include <stdexcept>

// A request that the server refuses: the HTTP status to answer with and the reason,
// which goes to the log (and, for 400, into the answer).
class RequestError final : public std::runtime_error
{
public:
    RequestError(int status, const QString &reason)
        : std::runtime_error(reason.toStdString())
        , _status(status)
        , _reason(reason)
    {
    }

    int status() const { return _status; }
    const QString &reason() const { return _reason; }

private:
    int _status;
    QString _reason;
};
