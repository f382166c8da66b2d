#pragma once
// Hears of the book's changes made on other workstations of a server practice: the store's own
// connection listens on the book's channel (LISTEN/NOTIFY), and every unit of work that writes
// the book sends the new stamp there when it is stored. On a folder practice (SQLite) there is
// nothing to listen to: the refresh timer compares the stamp instead.
#include <QObject>
#include <QPointer>

namespace glimra {

class Store;

namespace diary {

class DiaryWatch : public QObject {
    Q_OBJECT
public:
    explicit DiaryWatch(QObject *parent = nullptr);
    ~DiaryWatch() override;
    // Listens on the store's connection; false (nothing to listen to, or the server refused)
    // leaves the timer as the only way.
    bool listen(Store *store);
    void stop();
    bool listening() const { return m_listening; }

signals:
    // Another workstation stored a change of the book; stamp is what it sent (-1 unknown).
    void changedElsewhere(qint64 stamp);

private:
    Store *m_store = nullptr;
    QPointer<QObject> m_driver;
    bool m_listening = false;
};

} // namespace diary
} // namespace glimra
