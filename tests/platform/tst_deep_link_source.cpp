#include "platform/deep_link_source.h"

#include <QTest>

class TestDeepLinkSource : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void linksHandedOverBeforeAnyListenerAreKept()
    {
        // A second start may hand its link over while this one is still opening
        // its database: the link waits for the deep-link service, a few at most.
        DeepLinkSource source;
        for (int i = 0; i < 20; ++i)
            source.deliver(QStringLiteral("vmk://book/%1/").arg(i));
        source.deliver(QStringLiteral("not a link"));
        QList<QUrl> received;
        connect(&source, &DeepLinkSource::linkReceived, this, [&](const QUrl &link) { received << link; });
        QTRY_COMPARE(received.size(), 8);
        QCOMPARE(received.first(), QUrl("vmk://book/0/"));
        QCOMPARE(received.last(), QUrl("vmk://book/7/"));

        // Once someone listens, links go straight through.
        source.deliver(QStringLiteral("vmk://book/99/"));
        QCOMPARE(received.size(), 9);
        QCOMPARE(received.last(), QUrl("vmk://book/99/"));
    }
};

QTEST_GUILESS_MAIN(TestDeepLinkSource)
#include "tst_deep_link_source.moc"
