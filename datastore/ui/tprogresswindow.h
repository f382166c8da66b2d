#pragma once
// A small progress window with a stop button, for the data module's long runs (the
// procedure-register flag upgrade).
#include "datastore/dataform.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace glimra {

class TProgressWindow : public QDialog, public ProgressSink {
    Q_OBJECT
public:
    explicit TProgressWindow(QWidget *parent = nullptr);

    void begin(const QString &caption, const QString &title, const QString &subject) override;
    void step(const QString &line, int percent) override;
    bool stopRequested() const override { return m_stop; }
    void end() override;

private:
    QLabel *m_title;
    QLabel *m_subject;
    QLabel *m_line;
    QProgressBar *m_bar;
    QPushButton *m_stopButton;
    bool m_stop = false;
};

// Makes the data module's long runs show this window (makeProgressSink); the program calls it
// once at start.
void installProgressWindow();

} // namespace glimra
