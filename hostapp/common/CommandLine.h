#pragma once

#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// One option of bwhost's or bwctl's command line: a switch is given as "--name", an option
// with a value as "--name VALUE" or "--name=VALUE".
struct CommandLineOption
{
    enum Kind {
        Switch,
        Value,     // given more than once, the last one counts
        ValueOnce, // given more than once is refused
    };

    const char16_t *name; // without the dashes
    Kind kind = Switch;
};

// A command line read by QCommandLineParser against the options it is given; -h, -? and
// --help are always among them. Options may stand anywhere among the arguments, and "--"
// ends them. A reading answers why the line does not read, in the users' words ("选项
// --book 缺少取值"), or an empty text; the values are there after a reading that passed.
class CommandLine
{
public:
    static constexpr qsizetype kAnyNumber = -1;

    // `maxArguments`: how many arguments (words that are not options) the line may hold.
    explicit CommandLine(const QList<CommandLineOption> &options, qsizetype maxArguments = kAnyNumber);

    // Reads `arguments` (the program name not among them) whole.
    QString read(const QStringList &arguments);

    // Reads only the options before the first argument: arguments() is that one with all
    // after it, as given (bwctl's command and what follows it). Repeats and the number of
    // arguments are left to the reading of the whole line.
    QString readLeading(const QStringList &arguments);

    // Takes this line's own options ("--name", "--name=VALUE", "--name VALUE", and -h,
    // -?) before any "--" out of `arguments` and reads them; the others stay in their order, for a reader
    // that shares the command line (Qt's own options of bwhost).
    QString take(QStringList &arguments);

    bool isSet(QStringView name) const;
    // The last value given; null when the option is absent, empty when given empty.
    QString value(QStringView name) const;
    // Every value given, in order.
    QStringList values(QStringView name) const;
    QStringList arguments() const;
    bool helpRequested() const;

private:
    QString parse(const QStringList &arguments);
    QString failure(const QStringList &arguments) const;
    const CommandLineOption *option(QStringView name) const;
    const CommandLineOption *optionNamedBy(const QString &argument) const;

    QList<CommandLineOption> m_options;
    qsizetype m_maxArguments;
    QCommandLineParser m_parser;
    QCommandLineOption m_help;
};
