#pragma once
// The warning window: a fixed-size question with "OK" and "Hætta við" (and, as needed,
// "Pappírslaust" or a text box).
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace glimra {

class TWarnForm : public QDialog {
    Q_OBJECT
public:
    explicit TWarnForm(QWidget *parent = nullptr);

    int opna(const QString &message);
    int opna2(const QString &message);
    int opnainput(const QString &message, const QString &prompt, QString &value);

private:
    int run(const QString &message, bool paperless, const QString *prompt, QString *value);

    QLabel *m_message;
    QLabel *m_prompt;
    QLineEdit *m_input;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QPushButton *m_paperless;
};

} // namespace glimra
