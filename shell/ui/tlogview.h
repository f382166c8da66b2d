#pragma once
// The event log shown in the program, for a system that has no program to open Vorp.log with.
#include <QDialog>

class QPlainTextEdit;

namespace glimra {

class TLogView : public QDialog {
    Q_OBJECT
public:
    explicit TLogView(const QString &logFile, QWidget *parent = nullptr);
    QString text() const;

private:
    QPlainTextEdit *m_text = nullptr;
};

} // namespace glimra
