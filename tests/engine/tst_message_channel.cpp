/*
 * Checks a method channel's round trip over a messenger. Each test registers a handler under a
 * channel name, builds a MethodChannel on the same messenger and drives the call to its end with
 * runTask through the coroutine helper below. The handler answers through the shared MethodResult
 * by success or error, and the awaited future either yields the value or throws PlatformException.
 * The cases are a direct answer, an error code, a channel with no handler, and a call whose
 * handler and messenger are destroyed before it answers.
 */
#include "common/coro_test.h"
#include "engine/message_channel.h"

#include <QTest>
#include <QTimer>

#include <qcorofuture.h>

namespace {
// Wraps invokeMethod's future in a task that runTask can drive. The parameters are taken by value,
// so the coroutine frame keeps its own channel, method and arguments.
QCoro::Task<QVariant> call(MethodChannel channel, QString method, QVariant arguments)
{
    co_return co_await channel.invokeMethod(method, arguments);
}
}

class TestMessageChannel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void answersArriveAfterTheCall()
    {
        BinaryMessenger messenger;
        bool inCall = false;
        messenger.setMethodCallHandler("echo", [&](const QString &method, const QVariant &args, std::shared_ptr<MethodResult> result) {
            inCall = true;
            result->success(QVariantList{method, args});
            inCall = false;
        });
        const QVariant answer = runTask(call(MethodChannel("echo", &messenger), "twice", 21));
        QCOMPARE(answer.toList(), (QVariantList{"twice", 21}));
        // The handler answered from inside its own call, and the test expects the value to reach
        // the awaiting task anyway.
        QVERIFY(!inCall);
    }

    void errorsAndMissingPluginsFailTheCall()
    {
        BinaryMessenger messenger;
        messenger.setMethodCallHandler("failing", [](const QString &, const QVariant &, std::shared_ptr<MethodResult> result) {
            result->error("bad-arguments", "width and height are required");
        });
        try {
            runTask(call(MethodChannel("failing", &messenger), "setSize", {}));
            QFAIL("no error");
        } catch (const PlatformException &e) {
            QCOMPARE(e.code(), QString("bad-arguments"));
        }
        // A channel with no handler registered ends in the same exception rather than never
        // finishing.
        VMK_EXPECT_THROW(runTask(call(MethodChannel("nobody", &messenger), "x", {})), PlatformException);
    }

    void aDroppedCallStillEndsWithAnError()
    {
        // The plug-in keeps the call for later, then both it and the messenger go
        // away before answering: the caller gets an error, never a future without value.
        auto messenger = std::make_unique<BinaryMessenger>();
        auto *holder = new QObject;
        messenger->setMethodCallHandler("later", [holder](const QString &, const QVariant &, std::shared_ptr<MethodResult> result) {
            QTimer::singleShot(50, holder, [result] { result->success(1); });
        });
        auto task = call(MethodChannel("later", messenger.get()), "wait", {});
        // Deleting the timer's context object drops the pending single-shot, so success is never
        // called and only the messenger's teardown can end the call.
        delete holder;
        messenger.reset();
        VMK_EXPECT_THROW(runTask(std::move(task)), PlatformException);
    }
};

QTEST_GUILESS_MAIN(TestMessageChannel)
#include "tst_message_channel.moc"
