#pragma once

#include "ZiRerGlobal.h"

#include <QComboBox>

// What the host's combo boxes share: a read-only box keeps its choice against keys,
// the wheel, typing and its drop-down; with DropDownAutoWidth the drop-down list is
// as wide as its longest item, however narrow the box.
class ZIRER_EXPORT HostComboBox : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(bool readOnly READ ReadOnly WRITE setReadOnly)
    Q_PROPERTY(bool DropDownAutoWidth READ DropDownAutoWidth WRITE setDropDownAutoWidth)

public:
    explicit HostComboBox(QWidget *parent = nullptr);
    ~HostComboBox() override;

    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    bool DropDownAutoWidth() const { return m_dropDownAutoWidth; }
    void setDropDownAutoWidth(bool on) { m_dropDownAutoWidth = on; }

    // The width the drop-down list needs to show every item whole.
    int DropDownWidth() const;

    void showPopup() override;

protected:
    // An editable box's new line edit follows the read-only state.
    void applyReadOnlyToEdit();
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    bool m_readOnly = false;
    bool m_dropDownAutoWidth = false;
};
