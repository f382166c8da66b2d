#pragma once
// The notes window TTextiForm ("Texti") and the warning window TVidvForm ("Viðvörun"): a memo
// of the patient's TEXTI.DB record. Ctrl+D in the memo inserts today's date and a space at the
// caret. Closing the window (button "Loka" or the window's close) hands the text to onClose,
// which stores it.
#include <QDialog>
#include <functional>

class QPlainTextEdit;
class QPushButton;

namespace glimra {

class TMemoForm : public QDialog {
    Q_OBJECT
public:
    TMemoForm(const QString &objectName, const QString &caption, QWidget *parent);

    QPlainTextEdit *memo() const { return m_memo; }
    QString text() const;
    void setText(const QString &text);
    // Stores the memo; called once each time the window closes.
    std::function<void(const QString &text)> onClose;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Every way of closing (Loka, Escape, the window's close) ends here: the text is stored.
    void done(int result) override;

private:
    QPlainTextEdit *m_memo;
    QPushButton *m_loka;
};

class TTextiForm : public TMemoForm {
    Q_OBJECT
public:
    explicit TTextiForm(QWidget *parent = nullptr);
};

class TVidvForm : public TMemoForm {
    Q_OBJECT
public:
    explicit TVidvForm(QWidget *parent = nullptr);
};

} // namespace glimra
