/*
 * Picks, under one mutex, the fault for each request. decide reloads the control file, counts the
 * requests that fit the plan, and hands back the plan's fault only for matching requests numbered
 * from afterRequests up to afterRequests plus count. The command-line plan is the fallback
 * whenever the control file reads as empty. A file whose text changes replaces the plan and
 * restarts the match count at zero.
 */
#include "fault_control.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cstdio>

FaultControl::FaultControl(FaultPlan commandLinePlan, QString controlFile)
    : _commandLinePlan(std::move(commandLinePlan))
    , _plan(_commandLinePlan)
    , _controlFile(std::move(controlFile))
{
}

// Must run with _mutex held. The file is compared by its trimmed text, so writing the same content
// again keeps the running count, and only a change resets it.
void FaultControl::reloadLocked()
{
    if (_controlFile.isEmpty())
        return;
    QByteArray text;
    QFile file(_controlFile);
    // A missing or unreadable file reads as empty text, which falls back to the command-line plan.
    if (file.open(QIODevice::ReadOnly))
        text = file.readAll().trimmed();
    if (text == _controlText)
        return;
    _controlText = text;
    _matched = 0;
    if (text.isEmpty()) {
        _plan = _commandLinePlan;
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    try {
        if (!document.isObject())
            throw std::runtime_error("not a JSON object: " + error.errorString().toStdString());
        _plan = FaultPlan::fromJson(document.object());
    } catch (const std::exception &e) {
        // A broken control file stages nothing rather than something unintended.
        std::fprintf(stderr, "control file %s ignored: %s\n", qPrintable(_controlFile), e.what());
        _plan = FaultPlan();
    }
}

FaultControl::Decision FaultControl::decide(bool isCount, qint64 page)
{
    std::lock_guard lock(_mutex);
    reloadLocked();
    Decision decision;
    // pageSize is passed on even when no fault is chosen, so a page limit applies to every
    // request.
    decision.pageSize = _plan.pageSize;
    if (_plan.fault == FaultPlan::Fault::None || !_plan.matches(isCount, page))
        return decision;
    // index is this request's 0-based place among matching requests. Example: with afterRequests 1
    // and count 2, index 0 passes, 1 and 2 get the fault, and 3 onward pass again.
    const qint64 index = _matched++;
    if (index < _plan.afterRequests)
        return decision;
    if (_plan.count >= 0 && index >= _plan.afterRequests + _plan.count)
        return decision;
    decision.fault = _plan.fault;
    decision.code = _plan.code;
    decision.delayMs = _plan.delayMs;
    decision.size = _plan.size;
    decision.name = _plan.name();
    return decision;
}
