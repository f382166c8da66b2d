#pragma once
// "Bókhald er læst!": the access password window of the access lock (shell/accesslock.h). Enter
// or "Í lagi" gives the text typed; Esc or "Hætta við" gives nothing.
#include <QDialog>
#include <QString>
#include <optional>

class QLineEdit;

namespace glimra {

class TPasswdForm : public QDialog {
    Q_OBJECT
public:
    explicit TPasswdForm(QWidget *parent = nullptr);
    QLineEdit *field() const { return m_field; }
    // Shows the window (modal) with an empty field; the text typed, nullopt when closed.
    std::optional<QString> ask();

private:
    QLineEdit *m_field;
};

// Registers the window as the access lock's question (setAccessAsk), parented to the main window.
void registerPasswdForm(QWidget *mainWindow);

} // namespace glimra
