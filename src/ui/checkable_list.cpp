#include "ui/checkable_list.h"

#include <QListWidget>

namespace railgrab {
namespace {

// Each item keeps its value apart from what it shows: the value goes into the task.
constexpr int kValueRole = Qt::UserRole;

}  // namespace

void AddCheckableItems(QListWidget* list, const std::vector<std::string>& values) {
    for (const std::string& value : values) {
        auto* item = new QListWidgetItem(QString::fromStdString(value), list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setData(kValueRole, QString::fromStdString(value));
        item->setCheckState(Qt::Unchecked);
    }
}

std::vector<std::string> CheckedItems(const QListWidget* list) {
    std::vector<std::string> values;
    for (int r = 0; r < list->count(); ++r) {
        const QListWidgetItem* item = list->item(r);
        if (item->checkState() == Qt::Checked) {
            values.push_back(item->data(kValueRole).toString().toStdString());
        }
    }
    return values;
}

}  // namespace railgrab
