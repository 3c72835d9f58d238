#pragma once
// The add/edit dialogs of the classification books. One dialog adds a row to its book or changes
// the cache's current row: it checks the fields, refuses a code that the table or the cache
// already has, runs the book's INSERT or UPDATE (texts with the Latin I) and only then puts the
// fields into the cache as typed. It stays open after every "OK"; a failed statement is shown and
// leaves the fields, the cache and the table as they were.

#include <QDialog>
#include <QString>

class MemTable;
class QGridLayout;
class QLineEdit;
class QPushButton;

struct ItemsAddMember {
    QString caption;
    QString table;       // the book in NDI
    QString keyField;    // the key column of the cache and the table
    QString inSql;       // INSERT with :CODE-named parameters (see store())
    QString upSql;       // UPDATE ... WHERE key = :<oldKeyParam>
    QString oldKeyParam;
    QString codeParam;   // KFK, KPK, KEKV, KVK
    QString fullParam;   // NAMEP or NA
    QString fullField;   // Namep or Na in the cache
    bool hasNote = true;
    int codeDigits = 7;  // the most digits the code field takes
    int minCode = 0;     // the fewest characters the code must have on leaving (0: any)
    int fullLength = 254;
    int noteLength = 50;
    // Captions.
    QString codeCaption, shortCaption, fullCaption, noteCaption;
    // Messages.
    QString codeEmpty, shortEmpty, codeShort, duplicate, added, changed;
};

class TItemsAddBase : public QDialog {
    Q_OBJECT
public:
    TItemsAddBase(MemTable& cache, ItemsAddMember member, QWidget* parent = nullptr);

    // "OK": checks, then stores; the dialog stays open.
    void BitBtn2Click();
    // Fills the fields from the cache's current row (edit mode).
    virtual void fillFromCache();
    // Leaving the code field: the message of a code too short, or empty.
    QString codeExit() const;
    // The dialog opens with the focus in its first field, so what is typed first lands there.
    virtual QWidget* firstField() const;
    void focusFirstField();

    const ItemsAddMember& member() const { return m_member; }
    MemTable& cache() const { return m_cache; }

    QLineEdit* code = nullptr;  // kfk, Kpk, kekv, kvk
    QLineEdit* Namek;
    QLineEdit* Namep;
    QLineEdit* Prim = nullptr;
    QPushButton* BitBtn2;  // "OK"
    QPushButton* bCancel;  // "Закрити"

protected:
    void showEvent(QShowEvent* event) override;
    // The checks in their order; false when one failed (its message was shown).
    virtual bool checkFields();
    // The code to store, as typed or composed.
    virtual QString codeText() const;
    // Further statement parameters and cache values of the member (the KPK's function).
    virtual void addParams(QVariantMap& params) const {}
    virtual void setCacheExtra() {}

    // The cache's current `field` as the field shows it: a name the windows read through the letter
    // fix-ups, as they read it.
    QString shownText(const QString& field) const;
    // What the table and the cache keep of a field's text typed for the book's `field`: without
    // trailing blanks (NULL when nothing is left), and such a name in the bytes the fix-ups read
    // back as typed.
    QVariant keptText(const QLineEdit* edit, const QString& field) const;

    QLineEdit* addField(const QString& name, const QString& caption, int maxLength);
    QLineEdit* addCodeField(const QString& name, const QString& caption, int digits);

    QGridLayout* m_grid;
    int m_rows = 0;

private:
    // True when a row other than the cache's current one (in edit mode) has `code`: in the cache
    // or in the table, which may hold more than the cache.
    bool isDuplicate(qint64 code, bool skipCurrent) const;
    // In edit mode, the names the user left as they were (the field shows what the cache's row
    // holds), by their statement parameters, with the values the table's row `oldKey` holds.
    QVariantMap untouchedNames(const QVariant& oldKey) const;
    void store();

    MemTable& m_cache;
    ItemsAddMember m_member;
};

// Runs a dialog as the entry functions do: FormMode := mode, the fields filled in edit mode,
// shown modally, freed afterwards.
void runItemsAdd(TItemsAddBase& dialog, int mode);
