/*
 * Builds the windows' sentences from the core's numbers and English phrases. The size functions
 * take unit, decimals and sign from the core's InUnits and PercentChange, write the number through
 * Number and put it into a translated pattern; SizeChangeText joins what SizeText and ChangeText
 * give. CoreText starts from a finished English text instead: it splits it at its joints and looks
 * the parts up through Phrase in the two tables. The language is that of the translators and
 * default locale set at the time of the call.
 */
#include "windows/localtexts.h"

#include <QCoreApplication>
#include <QLocale>

#include "core/image/SizeReport.h"

namespace {

// Gives the free functions below a tr() whose translation context is "LocalTexts".
struct LocalTexts {
    Q_DECLARE_TR_FUNCTIONS(LocalTexts)
};

QString Number(double amount, int decimals)
{
    // A QLocale made without arguments is the default one, which UseLanguage sets, so decimal and
    // group signs follow the windows' language.
    return QLocale().toString(amount, 'f', decimals);
}

// The core's phrases that stand alone or before a colon; lupdate reads them here.
constexpr const char *kPhrases[] = {
    QT_TRANSLATE_NOOP("CoreText", "the source holds several pictures"),
    QT_TRANSLATE_NOOP("CoreText", "only the first was converted"),
    QT_TRANSLATE_NOOP("CoreText", "the output exists"),
    QT_TRANSLATE_NOOP("CoreText", "the output is a source"),
    QT_TRANSLATE_NOOP("CoreText", "another source makes the same output"),
    QT_TRANSLATE_NOOP("CoreText", "another file took the output's name"),
    QT_TRANSLATE_NOOP("CoreText", "kept the source's picture"),
    QT_TRANSLATE_NOOP("CoreText", "the result was larger"),
    QT_TRANSLATE_NOOP("CoreText", "the result is larger, and the source's own picture could "
                                  "not be kept"),
    QT_TRANSLATE_NOOP("CoreText", "interrupted"),
    QT_TRANSLATE_NOOP("CoreText", "stopped"),
    QT_TRANSLATE_NOOP("CoreText", "the file is empty"),
    QT_TRANSLATE_NOOP("CoreText", "the file is not an image the converter reads"),
    QT_TRANSLATE_NOOP("CoreText", "the image is damaged"),
    QT_TRANSLATE_NOOP("CoreText", "the image is larger than the converter allows"),
    QT_TRANSLATE_NOOP("CoreText", "the disk is full"),
    QT_TRANSLATE_NOOP("CoreText", "the runtime folder is full"),
    QT_TRANSLATE_NOOP("CoreText", "permission denied"),
    QT_TRANSLATE_NOOP("CoreText", "the converter's policy does not take this kind of file"),
    QT_TRANSLATE_NOOP("CoreText", "the converter could not read the image"),
    QT_TRANSLATE_NOOP("CoreText", "the converter could not convert it"),
    QT_TRANSLATE_NOOP("CoreText", "the converter could not be started"),
    QT_TRANSLATE_NOOP("CoreText", "the converter crashed"),
    QT_TRANSLATE_NOOP("CoreText", "the converter is missing (install the imagemagick package)"),
    QT_TRANSLATE_NOOP("CoreText", "the converter's pixels could not be read"),
    QT_TRANSLATE_NOOP("CoreText", "not enough memory for the picture"),
    QT_TRANSLATE_NOOP("CoreText", "the source no longer exists"),
    QT_TRANSLATE_NOOP("CoreText", "the source cannot be read"),
    QT_TRANSLATE_NOOP("CoreText", "the source is damaged"),
    QT_TRANSLATE_NOOP("CoreText", "the source's details larger than 1 MB were left out"),
    QT_TRANSLATE_NOOP("CoreText", "the source's details are damaged and were left out"),
    QT_TRANSLATE_NOOP("CoreText", "the source's file date could not be kept"),
    QT_TRANSLATE_NOOP("CoreText", "the look could not be measured"),
    QT_TRANSLATE_NOOP("CoreText", "the output could not be written"),
    QT_TRANSLATE_NOOP("CoreText", "the output folder cannot be written"),
    QT_TRANSLATE_NOOP("CoreText", "the output folder cannot be made"),
    QT_TRANSLATE_NOOP("CoreText", "the runtime folder cannot be written"),
    QT_TRANSLATE_NOOP("CoreText", "the folder cannot be read"),
    QT_TRANSLATE_NOOP("CoreText", "the encoder failed"),
    QT_TRANSLATE_NOOP("CoreText", "no format allowed could write the picture"),
    QT_TRANSLATE_NOOP("CoreText", "the smallest format that looks right is chosen by look only"),
    QT_TRANSLATE_NOOP("CoreText", "the smallest format that looks right needs the look's level"),
    QT_TRANSLATE_NOOP("CoreText", "the picture is too large for WebP (16383 pixels a side at "
                                  "most)"),
    QT_TRANSLATE_NOOP("CoreText", "the picture is too large for WebP's lossy format"),
    QT_TRANSLATE_NOOP("CoreText", "not a regular file"),
    QT_TRANSLATE_NOOP("CoreText", "no such file"),
    QT_TRANSLATE_NOOP("CoreText", "it is animated"),
    QT_TRANSLATE_NOOP("CoreText", "it is cut short"),
    QT_TRANSLATE_NOOP("CoreText", "it is damaged"),
};

// "written as NAME": the phrase before a name the core quotes. The settings' errors are
// sentences of their own.
constexpr const char *kBeforeName[] = {
    QT_TRANSLATE_NOOP("CoreText", "written as "),
    QT_TRANSLATE_NOOP("CoreText", "Failed to get data for "),
    QT_TRANSLATE_NOOP("CoreText", "Failed to set data for "),
    QT_TRANSLATE_NOOP("CoreText", "Invalid data type for "),
};

// Exact phrases are tried before prefixes. After a prefix the name is added back untouched:
// "written as a.webp" gives the translated "written as " followed by "a.webp". A text in neither
// table comes back as it was, which CoreText relies on to tell whether it has a phrase.
QString Phrase(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    for (const char *phrase : kPhrases)
        if (utf8 == phrase)
            return QCoreApplication::translate("CoreText", phrase);
    for (const char *phrase : kBeforeName)
        if (utf8.startsWith(phrase))
            return QCoreApplication::translate("CoreText", phrase) +
                   text.mid(QString::fromUtf8(phrase).size());
    return text;
}

} // namespace

QString SizeText(std::uintmax_t bytes)
{
    const SizeInUnits size = InUnits(bytes);
    const QString amount = Number(size.amount, size.decimals);
    switch (size.unit) {
    case SizeInUnits::Unit::Bytes:
        return LocalTexts::tr("%1 bytes").arg(amount);
    case SizeInUnits::Unit::Kilobytes:
        return LocalTexts::tr("%1 KB").arg(amount);
    case SizeInUnits::Unit::Megabytes:
        break;
    }
    return LocalTexts::tr("%1 MB").arg(amount);
}

QString ChangeText(std::uintmax_t sourceBytes, std::uintmax_t outputBytes)
{
    const ChangeInPercent change = PercentChange(sourceBytes, outputBytes);
    // The sign is set here, apart from the number: U+2212, the true minus, for a smaller output,
    // and nothing where the core gives 0.
    const QString sign = change.sign < 0   ? QStringLiteral("\u2212")
                         : change.sign > 0 ? QStringLiteral("+")
                                           : QString();
    return sign + LocalTexts::tr("%1 %").arg(Number(change.percent, change.decimals));
}

QString SizeChangeText(std::uintmax_t sourceBytes, std::uintmax_t outputBytes,
                       std::optional<long long> limitKb)
{
    QString change = ChangeText(sourceBytes, outputBytes);
    // Equal sizes are not called larger, and an output of exactly the limit is not over it. An
    // output may get both remarks, this one first.
    if (outputBytes > sourceBytes)
        change += LocalTexts::tr(", larger than the source");
    // The 0 used without a limit is never compared, as limitKb is tested first below.
    const auto limitBytes = limitKb ? static_cast<std::uintmax_t>(*limitKb) * kBytesPerKb : 0;
    if (limitKb && outputBytes > limitBytes)
        change += LocalTexts::tr(", over the %1 limit").arg(SizeText(limitBytes));
    // All three texts go in by one arg() call, so the percent sign within change cannot be taken
    // for a place marker.
    return LocalTexts::tr("%1 → %2 (%3)").arg(SizeText(sourceBytes), SizeText(outputBytes), change);
}

QString QualityChoiceText(int quality, QualityBasis basis, int colours)
{
    // Both zero means lossless, whatever the basis. With colours above 0 the quality is not shown:
    // quality 0 with 256 colours gives "256 colours".
    if (quality == 0 && colours == 0)
        return LocalTexts::tr("lossless");
    const QString text = colours > 0 ? LocalTexts::tr("%1 colours").arg(colours)
                                     : LocalTexts::tr("quality %1").arg(quality);
    switch (basis) {
    case QualityBasis::Set:
        break;
    case QualityBasis::SizeLimit:
        return text + LocalTexts::tr(", chosen by the size limit");
    case QualityBasis::Look:
        return text + LocalTexts::tr(", chosen by look");
    }
    return text;
}

QString StageText(ConversionStage stage, int trial)
{
    switch (stage) {
    case ConversionStage::Reading:
        return LocalTexts::tr("Reading the image");
    case ConversionStage::ChoosingByLook:
        return LocalTexts::tr("Choosing the quality by look: trial %1").arg(trial);
    case ConversionStage::Writing:
        break;
    }
    return LocalTexts::tr("Writing the file");
}

QString CoreText(const std::string &phrase)
{
    // "head: rest" and "one; other" are phrases joined: each is translated by itself.
    const QString text = QString::fromStdString(phrase);
    // "the output could not be written: the disk is full; interrupted" is first tried at "; ", but
    // the part before it is no phrase. At ": " it is one, so that part is translated and the rest
    // goes through CoreText again, which splits it at "; ". Each call gets a shorter text, so this
    // ends.
    for (const QString &joint : {QStringLiteral("; "), QStringLiteral(": ")}) {
        const qsizetype at = text.indexOf(joint);
        // A left part that Phrase gives back unchanged is no reason to cut there: the joint may
        // belong to a quoted name or to the converter's own words.
        if (at < 0 || Phrase(text.left(at)) == text.left(at))
            continue;
        return Phrase(text.left(at)) + joint + CoreText(text.mid(at + joint.size()).toStdString());
    }
    // Reached when no joint had a translated phrase before it: the text is a single phrase, or
    // words to show as they are.
    return Phrase(text);
}
