#pragma once

#include "ZiRerGlobal.h"

#include <QComboBox>

// What the host's combo boxes share: a read-only box keeps its choice against keys,
// the wheel, typing and its drop-down; with DropDownAutoWidth the drop-down list is
// as wide as its longest item, however narrow the box.
//
// A box asks for room for minimumContentsLength characters and an icon, never for
// its items' widths (as QComboBox::AdjustToMinimumContentsLengthWithIcon would); the
// size is worked out here because setting that policy builds the drop-down window,
// which most boxes of a dialog are never asked to open. For the same reason a
// choose-from-list box given a field colour (fieldLook, which SetControlColor sets)
// draws itself as a field, as an editable box is drawn, rather than taking a style of
// its own, and a new font does not build the drop-down to pass the font on: the
// drop-down takes the box's font when it is built.
class ZIRER_EXPORT HostComboBox : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(bool readOnly READ ReadOnly WRITE setReadOnly)
    Q_PROPERTY(bool DropDownAutoWidth READ DropDownAutoWidth WRITE setDropDownAutoWidth)
    Q_PROPERTY(bool fieldLook READ FieldLook WRITE setFieldLook)

public:
    explicit HostComboBox(QWidget *parent = nullptr);
    ~HostComboBox() override;

    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    bool DropDownAutoWidth() const { return m_dropDownAutoWidth; }
    void setDropDownAutoWidth(bool on) { m_dropDownAutoWidth = on; }
    bool FieldLook() const { return m_fieldLook; }
    void setFieldLook(bool on);

    // The width the drop-down list needs to show every item whole.
    int DropDownWidth() const;

    void showPopup() override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // An editable box's new line edit follows the read-only state.
    void applyReadOnlyToEdit();
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QSize contentsSizeHint() const;

    bool m_readOnly = false;
    bool m_dropDownAutoWidth = false;
    bool m_fieldLook = false;
};
