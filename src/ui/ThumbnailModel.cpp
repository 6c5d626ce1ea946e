/*
 * Keeps rows and pictures apart: m_names gives the order, while m_pixmaps is keyed by file name,
 * so pictures survive a new list of names. The state is read from the map: no entry means loading,
 * a null pixmap unreadable.
 */
#include "ThumbnailModel.h"

#include <QSet>

void ThumbnailModel::SetNames(const QStringList& names)
{
    beginResetModel();
    m_names = names;
    endResetModel();
}

void ThumbnailModel::SetThumbnail(const QString& name, const QPixmap& pixmap)
{
    m_pixmaps.insert(name, pixmap);
    // The loop goes on after a match, since a name may stand in several rows.
    for (int row = 0; row < m_names.size(); ++row) {
        if (m_names.at(row) == name)
            Q_EMIT dataChanged(index(row), index(row), {Qt::DecorationRole, StateRole});
    }
}

void ThumbnailModel::ForgetThumbnailsExcept(const QStringList& names)
{
    // No dataChanged follows, so names should cover the rows now listed; a listed name left out
    // reads as Loading again.
    const QSet<QString> keep(names.begin(), names.end());
    for (auto it = m_pixmaps.begin(); it != m_pixmaps.end();) {
        if (keep.contains(it.key()))
            ++it;
        else
            it = m_pixmaps.erase(it);
    }
}

int ThumbnailModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_names.size());
}

QVariant ThumbnailModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_names.size())
        return {};
    const QString& name = m_names.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return QString::number(index.row() + 1);
    case Qt::ToolTipRole:
    case FileNameRole:
        return name;
    case Qt::DecorationRole:
        return m_pixmaps.value(name);
    case StateRole: {
        const auto it = m_pixmaps.constFind(name);
        if (it == m_pixmaps.constEnd())
            return int(State::Loading);
        return int(it->isNull() ? State::Unreadable : State::Ready);
    }
    default:
        return {};
    }
}
