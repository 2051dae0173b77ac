#pragma once

#include "fault_plan.h"

#include <QString>
#include <QStringList>

// The command line of vmk_content_server.
struct ServerOptions
{
    QString database;
    QString certificate;
    QString privateKey;
    int port = 8443;
    QString signingConstant;
    QString gValue;
    int maximumSkewMinutes = 5;
    QString controlFile;
    QString requestLog;
    qint64 parentPid = 0;
    // Accept requests that stray from the exchange's exact form (see ExchangeForm).
    bool lenient = false;
    FaultPlan fault;

    // Throws std::runtime_error with a message fit for the user.
    static ServerOptions parse(const QStringList &arguments);
    static QString usage();
};
