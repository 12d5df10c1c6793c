/*
 * Runs a program to its end and collects its output and exit code.
 */
#include "support/ProgramRun.h"

#include <QProcess>

ProgramResult RunProgram(const QString &program, const QStringList &arguments,
                         const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ProgramResult result;
    // A program that crashes or outlasts the limit also leaves started false, so the exit code
    // counts only when it is true.
    result.started = process.waitForStarted() && process.waitForFinished(300000) &&
                     process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}
