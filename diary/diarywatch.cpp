/*
 * Subscribes the store's own PostgreSQL connection to the book's channel and turns each
 * notification from another session into changedElsewhere, carrying the stamp that was sent.
 * listen always calls stop first, so a watch holds at most one subscription; stop disconnects from
 * the driver and unsubscribes.
 */
#include "diary/diarywatch.h"

#include "datastore/engine.h"
#include "diary/diarystore.h"
#include "foundation/eventlog.h"

#include <QSqlDriver>

namespace glimra::diary {

DiaryWatch::DiaryWatch(QObject *parent) : QObject(parent) {}

DiaryWatch::~DiaryWatch() { stop(); }

bool DiaryWatch::listen(Store *store)
{
    stop();
    // Only a PostgreSQL store whose driver supports event notifications can be listened to; a
    // false return leaves the watch stopped, since stop has already run.
    if (!store || store->dialect().backend() != Backend::PostgreSQL)
        return false;
    QSqlDriver *driver = store->database().driver();
    if (!driver || !driver->hasFeature(QSqlDriver::EventNotifications))
        return false;
    const QString channel = QString::fromLatin1(kDiaryChannel);
    // A channel the connection already subscribes to is reused rather than subscribed again; a
    // refusal is logged and nothing is connected.
    if (!driver->subscribedToNotifications().contains(channel) && !driver->subscribeToNotification(channel)) {
        Log_event(QStringLiteral("Dagbók"), QStringLiteral("Gat ekki hlustað eftir breytingum: ") + channel);
        return false;
    }
    connect(driver, &QSqlDriver::notification, this,
        [this, channel](const QString &name, QSqlDriver::NotificationSource source, const QVariant &payload) {
            // Notifications this connection sent itself are dropped, so the signal reports only
            // other sessions' changes.
            if (name != channel || source == QSqlDriver::SelfSource)
                return;
            bool ok = false;
            const qint64 stamp = payload.toLongLong(&ok);
            // A payload that is not a number is reported as -1, the unknown stamp.
            emit changedElsewhere(ok ? stamp : -1);
        });
    m_store = store;
    m_driver = driver;
    m_listening = true;
    return true;
}

void DiaryWatch::stop()
{
    if (m_driver) {
        disconnect(m_driver, nullptr, this, nullptr);
        // m_driver is a QPointer, so a driver that has already been destroyed reads null here and
        // is not unsubscribed.
        if (auto *driver = qobject_cast<QSqlDriver *>(m_driver.data()))
            driver->unsubscribeFromNotification(QString::fromLatin1(kDiaryChannel));
    }
    m_driver = nullptr;
    m_store = nullptr;
    m_listening = false;
}

} // namespace glimra::diary
