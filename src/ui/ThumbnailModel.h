#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QPixmap>
#include <QStringList>

// The strip's items: one per listed file name, showing its thumbnail once it has been made.
class ThumbnailModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { StateRole = Qt::UserRole + 1, FileNameRole };
    enum class State { Loading, Ready, Unreadable };

    using QAbstractListModel::QAbstractListModel;

    void SetNames(const QStringList& names);
    const QStringList& Names() const { return m_names; }
    // Sets the picture of every item with that name; a null pixmap marks it unreadable.
    void SetThumbnail(const QString& name, const QPixmap& pixmap);
    bool HasThumbnail(const QString& name) const { return m_pixmaps.contains(name); }
    void ForgetThumbnailsExcept(const QStringList& names);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QStringList m_names;
    QHash<QString, QPixmap> m_pixmaps;
};
