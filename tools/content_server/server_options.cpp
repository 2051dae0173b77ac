/*
 * Turns the command-line arguments into ServerOptions and supplies the usage text that argument
 * errors carry. parse starts from the struct's defaults plus the build's signing constant and g
 * value, walks the arguments once and sets one field per option. After the loop it checks the
 * required files, the port range, the fault name and code, and the fault kind, so options may come
 * in any order. Every error, and --help, leaves as a std::runtime_error whose text is meant for
 * the user.
 */
#include "server_options.h"

#include "vmk_build_settings.h"

#include <stdexcept>

QString ServerOptions::usage()
{
    // The same text is appended to the unknown-option and missing-required errors, and it is the
    // whole message for --help.
    return QStringLiteral(
        "usage: vmk_content_server --db FILE --cert FILE --key FILE [options]\n"
        "  --port N                 port on 127.0.0.1 (0: any free port; default 8443)\n"
        "  --signing-constant TEXT  shared signing constant (default: the build setting)\n"
        "  --g TEXT                 shared value of field g (default: the build setting)\n"
        "  --max-skew-minutes N     how far t may be from the server's clock (default 5)\n"
        "  --control FILE           JSON fault plan, read again for every request\n"
        "  --request-log FILE       append one JSON line per request\n"
        "  --parent-pid PID         stop when this process ends\n"
        "  --lenient                accept requests that stray from the exchange's exact form:\n"
        "                           fields or members out of order, whitespace, any limit,\n"
        "                           \"AND\"/\"OR\" over one member, several top-level groups\n"
        "  --fault NAME             none, status500, status201, status204, status, not_json,\n"
        "                           json_array, wrong_type, bad_gzip, drop, close, delay,\n"
        "                           endless,\n"
        "                           oversized\n"
        "  --fault-code N           status code of the fault \"status\"\n"
        "  --fault-after N          let N matching requests pass first\n"
        "  --fault-count N          fault this many requests (default: all later ones)\n"
        "  --fault-page N           fault only requests for page N\n"
        "  --fault-kind KIND        any, data or count\n"
        "  --delay-ms N             wait this long before answering a faulted request\n"
        "  --fault-size N           inflated bytes of the fault \"oversized\" (default 520 MiB)\n"
        "  --page-size N            put at most N rows on a page, whatever the limit asked\n");
}

ServerOptions ServerOptions::parse(const QStringList &arguments)
{
    ServerOptions options;
    // The build settings give the defaults; --signing-constant and --g later in the loop overwrite
    // them.
    options.signingConstant = QStringLiteral(VMK_DEFAULT_SIGNING_CONSTANT);
    options.gValue = QStringLiteral(VMK_DEFAULT_G_VALUE);
    // The name is only collected here and turned into a Fault after the loop, so --fault-code may
    // come before or after --fault, and a repeated --fault keeps its last name.
    QString faultName;
    // Tells an explicit --delay-ms, even 0, apart from the default that --fault delay gets when no
    // delay is given.
    bool faultDelayGiven = false;

    // Index 0 is the program's own name and is skipped.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &option = arguments.at(i);
        // Takes the next argument as this option's value and moves i past it, so a value such as
        // "--lenient" is never read as an option; when no argument is left it throws.
        const auto value = [&]() -> QString {
            if (i + 1 >= arguments.size())
                throw std::runtime_error(option.toStdString() + " needs a value");
            return arguments.at(++i);
        };
        // Accepts whole numbers only: "5" passes, while "5.0" or "five" throws with the option and
        // the text in the message.
        const auto number = [&]() -> qint64 {
            const QString text = value();
            bool ok = false;
            const qint64 n = text.toLongLong(&ok);
            if (!ok)
                throw std::runtime_error(option.toStdString() + " needs a whole number, not " + text.toStdString());
            return n;
        };
        // Each option sets one field, and a repeated option keeps its last value.
        if (option == QLatin1String("--db"))
            options.database = value();
        else if (option == QLatin1String("--cert"))
            options.certificate = value();
        else if (option == QLatin1String("--key"))
            options.privateKey = value();
        else if (option == QLatin1String("--port"))
            options.port = int(number());
        else if (option == QLatin1String("--signing-constant"))
            options.signingConstant = value();
        else if (option == QLatin1String("--g"))
            options.gValue = value();
        else if (option == QLatin1String("--max-skew-minutes"))
            options.maximumSkewMinutes = int(number());
        else if (option == QLatin1String("--control"))
            options.controlFile = value();
        else if (option == QLatin1String("--request-log"))
            options.requestLog = value();
        else if (option == QLatin1String("--parent-pid"))
            options.parentPid = number();
        else if (option == QLatin1String("--lenient"))
            options.lenient = true;
        else if (option == QLatin1String("--fault"))
            faultName = value();
        else if (option == QLatin1String("--fault-code"))
            options.fault.code = int(number());
        else if (option == QLatin1String("--fault-after"))
            options.fault.afterRequests = number();
        else if (option == QLatin1String("--fault-count"))
            options.fault.count = number();
        else if (option == QLatin1String("--fault-page"))
            options.fault.page = number();
        else if (option == QLatin1String("--fault-kind"))
            options.fault.kind = value();
        else if (option == QLatin1String("--delay-ms")) {
            options.fault.delayMs = int(number());
            faultDelayGiven = true;
        } else if (option == QLatin1String("--fault-size"))
            options.fault.size = number();
        else if (option == QLatin1String("--page-size"))
            options.fault.pageSize = number();
        else if (option == QLatin1String("--help") || option == QLatin1String("-h"))
            throw std::runtime_error(usage().toStdString());
        else
            throw std::runtime_error("unknown option " + option.toStdString() + "\n" + usage().toStdString());
    }

    // These checks come after the loop, so the three required files may appear anywhere among the
    // arguments.
    if (options.database.isEmpty() || options.certificate.isEmpty() || options.privateKey.isEmpty())
        throw std::runtime_error("--db, --cert and --key are required\n" + usage().toStdString());
    // 0 is allowed and, as the usage text says, asks for any free port.
    if (options.port < 0 || options.port > 65535)
        throw std::runtime_error("--port must be from 0 to 65535");
    // An empty name, when --fault was never given, is resolved here as well, and the code field is
    // passed along with it.
    options.fault.fault = FaultPlan::faultFromName(faultName, &options.fault.code);
    // A status fault needs a code from 100 to 599, so --fault-code 600 or a missing code outside
    // that range throws.
    if (options.fault.fault == FaultPlan::Fault::Status && (options.fault.code < 100 || options.fault.code > 599))
        throw std::runtime_error("--fault status needs --fault-code from 100 to 599");
    // A delay fault without --delay-ms waits 2000 ms. An explicit value, even 0, is kept.
    if (options.fault.fault == FaultPlan::Fault::Delay && !faultDelayGiven)
        options.fault.delayMs = 2000;
    const QString &kind = options.fault.kind;
    // The kind is compared exactly as given, so "Data" or "ANY" is rejected.
    if (kind != QLatin1String("any") && kind != QLatin1String("data") && kind != QLatin1String("count"))
        throw std::runtime_error("--fault-kind must be any, data or count");
    return options;
}
