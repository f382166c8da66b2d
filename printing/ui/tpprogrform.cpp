/*
 * The progress window that long print jobs report to. It shows three text lines and a bar, and it
 * runs window messages during the synchronous job so the window still answers. It records stop
 * requests from its button, from Escape and from stop(). The stop flag stays set until the window
 * is opened again with opnamaeli or shown, and callers read it through stopped(). keepAlive can be
 * called often, because it only pumps messages once 40 ms have passed since the last pump.
 */
#include "printing/ui/tpprogrform.h"

#include "foundation/ui/windowplacement.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace glimra {

namespace {
constexpr int kPumpMs = 40; // window messages run at least this often while a job writes
}

TPProgrForm::TPProgrForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TPProgrForm"));
    setWindowTitle(QStringLiteral("Útprentun"));
    // Staying on top and application-modal means that, while a job runs, input reaches only this
    // window and its stop button.
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setWindowModality(Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(this);
    m_a = new QLabel(this);
    m_a->setObjectName(QStringLiteral("L_A"));
    m_b = new QLabel(this);
    m_b->setObjectName(QStringLiteral("L_B"));
    m_c = new QLabel(this);
    m_c->setObjectName(QStringLiteral("L_C"));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("ProgressBar1"));
    m_bar->setRange(0, 100);
    m_stopButton = new QPushButton(QStringLiteral("&Stöðva verkið"), this);
    m_stopButton->setObjectName(QStringLiteral("B_stop"));
    // As the default button, the stop button is also pressed by Enter.
    m_stopButton->setDefault(true);
    for (QWidget *w : std::initializer_list<QWidget *> { m_a, m_b, m_c, m_bar })
        layout->addWidget(w);
    layout->addWidget(m_stopButton, 0, Qt::AlignHCenter);
    setMinimumWidth(380);
    connect(m_stopButton, &QPushButton::clicked, this, &TPProgrForm::stop);
    restoreWindowPlacement(this, QStringLiteral("Progress"));
    // Starts the clock so the first keepAlive measures from construction.
    m_sincePump.start();
}

void TPProgrForm::opnamaeli(const QString &titill)
{
    setWindowTitle(titill.isEmpty() ? QStringLiteral("Útprentun") : titill);
    // Clears the flag before showing, so a stop from the previous job does not end this one.
    // showEvent clears it again for shows that bypass opnamaeli.
    m_stop = false;
    m_bar->setValue(0);
    m_a->clear();
    m_b->clear();
    m_c->clear();
    show();
    raise();
    m_stopButton->setFocus();
    pump();
}

void TPProgrForm::showEvent(QShowEvent *event)
{
    m_stop = false;
    QDialog::showEvent(event);
}

void TPProgrForm::echo_AB(const QString &a, const QString &b)
{
    m_a->setText(a);
    m_b->setText(b);
    m_c->clear();
}

void TPProgrForm::echo_C(const QString &c) { m_c->setText(c); }

void TPProgrForm::prosent(int p)
{
    // Values outside the range are clamped, so 150 shows 100 and -5 shows 0. Each update also lets
    // pending messages run.
    m_bar->setValue(qBound(0, p, 100));
    pump();
}

void TPProgrForm::loka() { hide(); }

void TPProgrForm::keepAlive()
{
    // Does nothing while hidden. When visible, it pumps only if at least kPumpMs (40 ms) have
    // passed since the last pump.
    if (isVisible() && m_sincePump.elapsed() >= kPumpMs)
        pump();
}

void TPProgrForm::pump()
{
    m_sincePump.restart();
    // Event processing is capped at 20 ms, so a burst of messages cannot hold up the job for long.
    QApplication::processEvents(QEventLoop::AllEvents, 20);
}

void TPProgrForm::stop()
{
    m_stop = true;
    // m_stops counts every press, while m_stop only says that a stop is pending.
    ++m_stops;
    m_c->setText(QStringLiteral("Stöðvað"));
}

// Escape stops the work, as the button does; the window closes when the work has stopped.
void TPProgrForm::reject() { stop(); }

} // namespace glimra
