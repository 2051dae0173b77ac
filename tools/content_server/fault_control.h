#pragma once

#include "fault_plan.h"

#include <QByteArray>
#include <QString>

#include <mutex>

// Decides, request by request, which fault to stage. The plan comes from the
// command line, or from a control file that is read again for every request, so a
// test can switch faults while the server runs; a changed file starts its count of
// requests afresh.
class FaultControl final
{
public:
    struct Decision
    {
        FaultPlan::Fault fault = FaultPlan::Fault::None;
        int code = 0;
        int delayMs = 0;
        qint64 pageSize = 0;
        qint64 size = 0;
        QString name = QStringLiteral("none");
    };

    FaultControl(FaultPlan commandLinePlan, QString controlFile);

    Decision decide(bool isCount, qint64 page);

private:
    void reloadLocked();

    std::mutex _mutex;
    FaultPlan _commandLinePlan;
    FaultPlan _plan;
    QString _controlFile;
    QByteArray _controlText;
    qint64 _matched = 0;
};
