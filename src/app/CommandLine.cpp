#include "app/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace orvik {
namespace {

struct Options {
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Show this help and exit.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Show the version and exit.")};
    QCommandLineOption settings{
        QStringLiteral("settings"),
        QStringLiteral("Open the settings window: the running dock's, or start the dock with it open.")};
};

void setUp(QCommandLineParser& parser, const Options& options)
{
    parser.setApplicationDescription(QStringLiteral("Orvik, a dock for X11 desktops."));
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(options.help);
    parser.addOption(options.version);
    parser.addOption(options.settings);
}

} // namespace

CommandLine CommandLine::parse(const QStringList& arguments)
{
    Options options;
    QCommandLineParser parser;
    setUp(parser, options);

    CommandLine line;
    if (!parser.parse(arguments)) {
        line.action = Action::refuse;
        line.error = parser.errorText();
        return line;
    }
    if (!parser.positionalArguments().isEmpty()) {
        line.action = Action::refuse;
        line.error = QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().constFirst());
        return line;
    }
    if (parser.isSet(options.help))
        line.action = Action::showHelp;
    else if (parser.isSet(options.version))
        line.action = Action::showVersion;
    line.openSettings = parser.isSet(options.settings);
    return line;
}

QString CommandLine::helpText()
{
    Options options;
    QCommandLineParser parser;
    setUp(parser, options);
    // The parser names the program after the application object, which does not exist yet
    // when the options are read: the first line is given the program's own name instead.
    const QString text = parser.helpText();
    return QStringLiteral("Usage: orvik [options]\n") + text.mid(text.indexOf(QLatin1Char('\n')) + 1);
}

QString CommandLine::versionText()
{
    return QStringLiteral("orvik " ORVIK_VERSION "\n");
}

} // namespace orvik
