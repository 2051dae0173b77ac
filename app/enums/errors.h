#pragma once

// The error kinds that content parsing, the queries and the services raise. Each is a
// std::runtime_error so a boundary can catch them all at once; message() is the bare
// message, what() the message behind the kind's label, as written into diagnostic lines.

#include <QString>

#include <stdexcept>

// A value handed to an operation that the operation cannot take.
class ArgumentError : public std::runtime_error
{
public:
    explicit ArgumentError(const QString &message, const QString &name = {})
        : std::runtime_error(compose(message, name).toStdString())
        , _message(message)
        , _name(name)
    {
    }

    QString message() const { return _message; }
    // The argument's name, when the thrower knows it.
    QString name() const { return _name; }

private:
    static QString compose(const QString &message, const QString &name)
    {
        const QString label = name.isEmpty() ? QStringLiteral("Invalid argument")
                                             : QStringLiteral("Invalid argument (%1)").arg(name);
        return message.isEmpty() ? label : label + QStringLiteral(": ") + message;
    }

    QString _message;
    QString _name;
};

// An integer outside the range an operation accepts (an index, an enumeration value).
class RangeError : public std::runtime_error
{
public:
    explicit RangeError(const QString &message)
        : std::runtime_error((QStringLiteral("Range error: ") + message).toStdString())
        , _message(message)
    {
    }

    // "Invalid value: Not in inclusive range 0..5: 6", with the name in front when given.
    static RangeError value(qint64 value, qint64 min, qint64 max, const QString &name = {})
    {
        QString text = QStringLiteral("Invalid value: Not in inclusive range %1..%2: %3")
                           .arg(min)
                           .arg(max)
                           .arg(value);
        if (!name.isEmpty())
            text = QStringLiteral("(%1): ").arg(name) + text;
        return RangeError(text);
    }

    QString message() const { return _message; }

private:
    QString _message;
};

// An operation that the current state does not allow; also the single-element reads
// that find no element or more than one.
class StateError : public std::runtime_error
{
public:
    explicit StateError(const QString &message)
        : std::runtime_error((QStringLiteral("Bad state: ") + message).toStdString())
        , _message(message)
    {
    }

    static StateError noElement() { return StateError(QStringLiteral("No element")); }
    static StateError tooManyElements() { return StateError(QStringLiteral("Too many elements")); }

    QString message() const { return _message; }

private:
    QString _message;
};

// An operation that this build or platform does not provide.
class UnsupportedError : public std::runtime_error
{
public:
    explicit UnsupportedError(const QString &message)
        : std::runtime_error((QStringLiteral("Unsupported operation: ") + message).toStdString())
        , _message(message)
    {
    }

    QString message() const { return _message; }

private:
    QString _message;
};

// Input text or data of the wrong shape: a value of the wrong kind, digits that do not
// make a number, JSON that does not parse. source is the offending text, when short.
class FormatError : public std::runtime_error
{
public:
    explicit FormatError(const QString &message, const QString &source = {})
        : std::runtime_error(compose(message, source).toStdString())
        , _message(message)
        , _source(source)
    {
    }

    QString message() const { return _message; }
    QString source() const { return _source; }

private:
    static QString compose(const QString &message, const QString &source)
    {
        QString text = QStringLiteral("Format error: ") + message;
        if (!source.isEmpty())
            text += QStringLiteral(" (\"%1\")").arg(source);
        return text;
    }

    QString _message;
    QString _source;
};
