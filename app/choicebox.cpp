#include "choicebox.h"

#include "dialogwindow.h"
#include "enterkey.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

int chooseFromList(QWidget *parent, const ChoiceBoxNames &names, const QString &text,
    const QList<QListWidgetItem *> &items, const QString &acceptCaption)
{
    QDialog box(parent);
    box.setObjectName(QLatin1String(names.box));
    box.setWindowTitle(QStringLiteral("ＱＥＬＶＯ"));
    auto *layout = new QVBoxLayout(&box);
    auto *label = new QLabel(text, &box);
    label->setObjectName(QLatin1String(names.text));
    label->setWordWrap(true);
    layout->addWidget(label);
    auto *list = new QListWidget(&box);
    list->setObjectName(QLatin1String(names.list));
    for (QListWidgetItem *item : items)
        list->addItem(item);
    layout->addWidget(list);
    auto *buttons = new QDialogButtonBox(&box);
    QPushButton *accept = buttons->addButton(acceptCaption, QDialogButtonBox::AcceptRole);
    accept->setObjectName(QLatin1String(names.accept));
    QPushButton *cancel = buttons->addButton(QStringLiteral("中止"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QLatin1String(names.cancel));
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);

    const auto chosen = [list] {
        const QListWidgetItem *item = list->currentItem();
        return item && (item->flags() & Qt::ItemIsEnabled) && item->isSelected();
    };
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->flags() & Qt::ItemIsEnabled) {
            list->setCurrentRow(row);
            break;
        }
    }
    const auto follow = [&] { accept->setEnabled(chosen()); };
    QObject::connect(list, &QListWidget::itemSelectionChanged, &box, follow);
    follow();
    accept->setDefault(true);
    clickOnEnter(list, accept, chosen);
    QObject::connect(list, &QListWidget::itemDoubleClicked, accept, &QAbstractButton::click);
    list->setFocus();
    box.setMinimumWidth(560);
    setUpDialogWindow(&box);
    if (box.exec() != QDialog::Accepted || !chosen())
        return -1;
    return list->currentRow();
}
