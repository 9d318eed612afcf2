#pragma once

#include <QLabel>

// A picture that opens a page: by a click, by Enter or Space when it has the focus, and
// by a screen reader's press, which sees it as a link named by its accessible name.
class TPictureLink : public QLabel {
    Q_OBJECT

public:
    explicit TPictureLink(QWidget *parent = nullptr);

signals:
    void Activated();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
