/*
 * A dialog that carries out the data module's ProgressSink calls for its long runs. begin clears
 * the stop flag, sets the texts, zeroes the bar and shows the window; step changes the line and
 * the bar; end only hides the window. The Stöðva button does nothing but set the flag that
 * stopRequested reports, and the run has to poll it. begin and step pump the event loop, so the
 * window paints and a click on the button is seen even while the run holds the thread.
 */
#include "datastore/ui/tprogresswindow.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace glimra {

TProgressWindow::TProgressWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TProgressWindow"));
    auto *layout = new QVBoxLayout(this);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("L_title"));
    m_subject = new QLabel(this);
    m_subject->setObjectName(QStringLiteral("L_subject"));
    m_line = new QLabel(this);
    m_line->setObjectName(QStringLiteral("L_line"));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("PB_progress"));
    // The bar's range is 0..100, so step's percent is used directly as the bar's value.
    m_bar->setRange(0, 100);
    m_stopButton = new QPushButton(QString::fromUtf8("Stöðva"), this);
    m_stopButton->setObjectName(QStringLiteral("B_stop"));
    layout->addWidget(m_title);
    layout->addWidget(m_subject);
    layout->addWidget(m_line);
    layout->addWidget(m_bar);
    layout->addWidget(m_stopButton, 0, Qt::AlignRight);
    // The button never closes the window or breaks off the run; only stopRequested tells the run.
    connect(m_stopButton, &QPushButton::clicked, this, [this] { m_stop = true; });
    setMinimumWidth(360);
}

void TProgressWindow::begin(const QString &caption, const QString &title, const QString &subject)
{
    m_stop = false;
    setWindowTitle(caption);
    m_title->setText(title);
    m_subject->setText(subject);
    m_line->clear();
    m_bar->setValue(0);
    show();
    QApplication::processEvents();
}

void TProgressWindow::step(const QString &line, int percent)
{
    m_line->setText(line);
    m_bar->setValue(percent);
    QApplication::processEvents();
}

void TProgressWindow::end() { hide(); }

void installProgressWindow()
{
    // Each call of the factory makes a new window with no parent.
    setProgressSinkFactory([] { return std::make_unique<TProgressWindow>(); });
}

} // namespace glimra
