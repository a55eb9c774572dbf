/*
 * Wraps QCommandLineParser with a fixed set of options and turns its failures into the users'
 * words. read() and readLeading() set how words after the first argument count and then go through
 * parse(), while take() first sorts out the words that belong to this line and reads those. The
 * getters answer from the last reading. Names are looked up through option(), which knows the
 * declared options and the help names.
 */
#include "CommandLine.h"

using namespace Qt::StringLiterals;

namespace {

// What option() answers for any of the help option's names.
constexpr CommandLineOption kHelp{u"help"};

// The option a word names: "--name" or "--name=...", or a one-letter "-n" or "-n=...".
QStringView nameIn(QStringView word)
{
    if (word.startsWith(u"--")) {
        const QStringView rest = word.mid(2);
        // Without "=" indexOf() gives -1 and left() keeps everything: "--book" and "--book=a" both
        // give "book", and a bare "--" gives an empty name.
        return rest.left(rest.indexOf(u'='));
    }
    // "-n" and "-n=3" name "n", while "-nx" names nothing.
    if (word.size() >= 2 && word.startsWith(u'-') && (word.size() == 2 || word[2] == u'='))
        return word.mid(1, 1);
    return {};
}

} // namespace

CommandLine::CommandLine(const QList<CommandLineOption> &options, qsizetype maxArguments)
    : m_options(options)
    , m_maxArguments(maxArguments)
    , m_help(QStringList{u"h"_s, u"?"_s, u"help"_s})
{
    for (const CommandLineOption &option : m_options) {
        QCommandLineOption declared(QString::fromUtf16(option.name));
        // The value name is what tells the parser that the option takes a value.
        if (option.kind != CommandLineOption::Switch)
            declared.setValueName(u"VALUE"_s);
        // The call stands outside the assertion, because Q_ASSERT_X drops its condition in builds
        // without assertions and the option would not be declared.
        [[maybe_unused]] const bool added = m_parser.addOption(declared);
        Q_ASSERT_X(added, "CommandLine", "an option named twice");
    }
    m_parser.addOption(m_help);
}

QString CommandLine::read(const QStringList &arguments)
{
    m_parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    if (const QString reason = parse(arguments); !reason.isEmpty())
        return reason;
    QStringList seen;
    // optionNames() lists a name once for each time it was given, so "--book a --book b" meets
    // "book" twice and is refused for ValueOnce. Names that parsed were declared in the
    // constructor, so option() finds them.
    for (const QString &name : m_parser.optionNames()) {
        const CommandLineOption *given = option(name);
        if (given->kind == CommandLineOption::ValueOnce && seen.contains(name))
            return u"选项 --%1 只能给一次"_s.arg(name);
        seen.append(name);
    }
    const QStringList words = m_parser.positionalArguments();
    // The index of the first surplus word equals the limit: with a limit of 1 and the words "a b",
    // "b" is reported.
    if (m_maxArguments != kAnyNumber && words.size() > m_maxArguments)
        return u"多余的参数“%1”"_s.arg(words[m_maxArguments]);
    return QString();
}

QString CommandLine::readLeading(const QStringList &arguments)
{
    m_parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    return parse(arguments);
}

QString CommandLine::take(QStringList &arguments)
{
    QStringList own;
    QStringList others;
    // From "--" on, no word is taken as the name of an option.
    const qsizetype end = arguments.contains(u"--"_s) ? arguments.indexOf(u"--"_s) : arguments.size();
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &word = arguments[i];
        const CommandLineOption *named = i < end ? optionNamedBy(word) : nullptr;
        if (!named) {
            others.append(word);
            continue;
        }
        own.append(word);
        // An option with a separate value takes the next word along: "--book a -x" moves "--book"
        // and "a" and leaves "-x", if only "book" is declared. With no next word the option goes
        // alone, and read() reports the missing value.
        if (named->kind != CommandLineOption::Switch && !word.contains(u'=') && i + 1 < arguments.size())
            own.append(arguments[++i]);
    }
    // Replaced before the reading, so the caller's list is reduced even when read() answers a
    // reason.
    arguments = others;
    return read(own);
}

bool CommandLine::isSet(QStringView name) const
{
    // Asking the parser for an undeclared name prints a warning, so such names are answered here.
    return option(name) && m_parser.isSet(name.toString());
}

QString CommandLine::value(QStringView name) const
{
    return option(name) ? m_parser.value(name.toString()) : QString();
}

QStringList CommandLine::values(QStringView name) const
{
    return option(name) ? m_parser.values(name.toString()) : QStringList();
}

QStringList CommandLine::arguments() const
{
    return m_parser.positionalArguments();
}

bool CommandLine::helpRequested() const
{
    return m_parser.isSet(m_help);
}

QString CommandLine::parse(const QStringList &arguments)
{
    // The parser skips the first word, which is the program's name.
    if (m_parser.parse(QStringList{QString()} + arguments))
        return QString();
    return failure(arguments);
}

// The reason in the users' words, the option quoted as it was written. Past an unknown
// option and past a switch given a value QCommandLineParser reads on; it stops at an
// option whose value is missing, which therefore is the last word.
QString CommandLine::failure(const QStringList &arguments) const
{
    // Without "--" indexOf() gives -1, and mid() then returns the whole list.
    const QStringList words = arguments.mid(0, arguments.indexOf(u"--"_s));
    if (const QStringList unknown = m_parser.unknownOptionNames(); !unknown.isEmpty()) {
        const QString &name = unknown.first();
        // The parser gives bare names, so the word is searched for again: "foo" matches "--foo=1",
        // and "x" matches "-ax", since letters after a single dash are read as separate options.
        for (const QString &word : words) {
            const bool named = word.startsWith(u"--") ? word.mid(2).section(u'=', 0, 0) == name
                                                      : word.startsWith(u'-') && word.mid(1).contains(name);
            if (named)
                return u"未知的选项“%1”"_s.arg(word);
        }
        return u"未知的选项“%1%2”"_s.arg(name.size() == 1 ? u"-"_s : u"--"_s, name);
    }
    for (const QString &word : words) {
        // "--help=1" is reported as "--help", the part before the "=".
        const qsizetype equals = word.indexOf(u'=');
        const CommandLineOption *given = equals > 0 ? optionNamedBy(word) : nullptr;
        if (given && given->kind == CommandLineOption::Switch)
            return u"选项 %1 不带取值"_s.arg(word.left(equals));
    }
    if (!arguments.isEmpty()) {
        if (const CommandLineOption *given = optionNamedBy(arguments.last());
            given && given->kind != CommandLineOption::Switch)
            return u"选项 %1 缺少取值"_s.arg(arguments.last());
    }
    return m_parser.errorText();
}

// Help names come first and share one entry, a switch. Other results point into m_options and last
// as long as this object; an undeclared name gives null.
const CommandLineOption *CommandLine::option(QStringView name) const
{
    if (m_help.names().contains(name))
        return &kHelp;
    for (const CommandLineOption &option : m_options) {
        if (name == QStringView(option.name))
            return &option;
    }
    return nullptr;
}

const CommandLineOption *CommandLine::optionNamedBy(const QString &argument) const
{
    const QStringView name = nameIn(argument);
    return name.isEmpty() ? nullptr : option(name);
}
