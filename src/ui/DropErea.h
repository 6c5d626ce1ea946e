#pragma once

#include <QGroupBox>
#include <QStringList>

// The frame around the thumbnail strip; files dropped on the strip land here.
// "Erea" is not a typo to fix: the name is spelled as the program's design spells it.
class DropErea final : public QGroupBox {
    Q_OBJECT

public:
    explicit DropErea(QWidget* parent = nullptr);

Q_SIGNALS:
    // Local files only, in the order the source gave them; ctrlHeld tells whether Ctrl was down.
    void FilesDropped(const QStringList& paths, bool ctrlHeld);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
