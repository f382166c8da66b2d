#pragma once
// The progress window of long print jobs and reports ("Útprentun", stays on top): two lines of
// what is being done, a third line, the bar, and "&Stöðva verkið", which sets the stop flag.
// While it shows, the rest of the program takes no input, so nothing else starts meanwhile.
#include "printing/printprogress.h"

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class QPushButton;

namespace glimra {

class TPProgrForm : public QDialog, public PrintProgress {
    Q_OBJECT
public:
    explicit TPProgrForm(QWidget *parent = nullptr);

    void opnamaeli(const QString &titill) override;
    void echo_AB(const QString &a, const QString &b) override;
    void echo_C(const QString &c) override;
    void prosent(int p) override;
    bool stopped() const override { return m_stop; }
    int stopRequests() const override { return m_stops; }
    void loka() override;
    void keepAlive() override;

    // The stop button's work.
    void stop();

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void pump();

    QLabel *m_a, *m_b, *m_c;
    QProgressBar *m_bar;
    QPushButton *m_stopButton;
    QElapsedTimer m_sincePump;
    bool m_stop = false;
    int m_stops = 0;
};

} // namespace glimra
