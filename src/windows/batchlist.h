/*
 * Keeps the rows of a batch conversion and presents them to Qt's views as a table. Reset fills the
 * list from a plan, then Begun and Done report on one image at a time, naming it by its source
 * string rather than by its row. A map from source to row number connects the two; Reset and
 * Remove rebuild it whenever rows shift. Each report changes the stored Row and then announces it,
 * and the views read the new state back through data, which derives texts, tooltips and sort
 * values from the Row on request.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QAbstractTableModel>
#include <QCoreApplication>

#include "core/image/Batch.h"
#include "core/image/QualityChoice.h"
#include "core/image/SizeReport.h"
#include "windows/localtexts.h"

// The list: one image a row, as the batch plans and reports it.
class BatchListModel : public QAbstractTableModel {
    Q_DECLARE_TR_FUNCTIONS(BatchListModel)

public:
    // The order is relied on elsewhere: headerData lists its names in it, and data right-aligns
    // the range from Before to Change. Columns stays last, since its value serves as the column
    // count.
    enum Column { Name, Before, After, Change, Quality, Outcome, Columns };
    enum class State { Waiting, Converting, Converted, KeptSource, Skipped, Failed, Stopped };

    struct Row {
        std::string source;
        std::string output; // planned, then the file written once converted
        QString name;
        std::uintmax_t before = 0;
        std::uintmax_t after = 0;
        QString quality;
        State state = State::Waiting;
        QString reason;
        OutputFormat format = OutputFormat::Jpeg; // written, once converted
        // Empty until Done has run for the row; Tally passes over such rows.
        std::optional<BatchResult> result = {};   // once the plan or the run gave one
    };

    using QAbstractTableModel::QAbstractTableModel;

    // The map is rebuilt before endResetModel, because views may react to that call at once and
    // must find rows and map in step.
    void Reset(std::vector<Row> rows)
    {
        beginResetModel();
        rows_ = std::move(rows);
        Reindex();
        endResetModel();
    }

    // Takes these rows out of the list; the others keep what they show.
    void Remove(const std::set<int> &rows)
    {
        // From the highest row down, so that the numbers still to come stay right: for {1, 3},
        // taking out 3 first leaves row 1 where it was, while the other order would move row 3 to
        // 2. Each number must be a row of the list.
        for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
            beginRemoveRows({}, *row, *row);
            rows_.erase(rows_.begin() + *row);
            endRemoveRows();
        }
        // One rebuild after the loop is enough, as nothing within it looks a row up by its source.
        Reindex();
    }

    // A source that is not in the list is passed over silently.
    void Begun(const std::string &source)
    {
        if (Row *row = Find(source)) {
            row->state = State::Converting;
            Changed(source);
        }
    }

    void Done(const BatchResult &result)
    {
        Row *row = Find(result.source);
        // The image may have been taken out of the list; its result then counts nowhere.
        if (!row)
            return;
        const ConversionResult &conversion = result.conversion;
        row->before = conversion.sourceBytes;
        row->reason = Reason(result.reason);
        // The whole result is kept, not only the texts made from it, so that Tally can count it
        // again after rows have been removed.
        row->result = result;
        switch (result.outcome) {
        case BatchResult::Outcome::Done:
            row->state = State::Converted;
            row->after = conversion.outputBytes;
            row->quality = QualityText(conversion);
            // The smallest that looks right names its file only once it has chosen the
            // format: the extension the plan gave it may have changed.
            if (!row->output.empty() && FileName(result.output) != FileName(row->output))
                row->reason =
                    tr("written as %1").arg(QString::fromStdString(FileName(result.output)));
            // Set only after the comparison above, which needs the planned name still in place.
            row->output = result.output;
            row->format = conversion.format;
            // Another program took the output's name meanwhile: where it went instead.
            for (const ConversionWarning &warning : conversion.warnings)
                if (warning.kind == ConversionWarning::Kind::OutputRenamed)
                    row->reason = CoreText(warning.text);
            // This note and the next are appended with "; ", so an earlier reason stays readable;
            // the two cases before them replace it.
            if (conversion.firstPictureOnly)
                row->reason += (row->reason.isEmpty() ? QString() : QStringLiteral("; ")) +
                               CoreText(kFirstPictureOnly);
            if (conversion.resize.outcome == ResizeOutcome::NotEnlarged)
                row->reason += (row->reason.isEmpty() ? QString() : QStringLiteral("; ")) +
                               tr("not enlarged: %1 × %2 is smaller than asked")
                                   .arg(conversion.resize.picture.width)
                                   .arg(conversion.resize.picture.height);
            break;
        case BatchResult::Outcome::Skipped:
            // A kept source also arrives as Skipped, so it is told apart first; what remains is
            // either an interruption or a real skip.
            row->state = conversion.keptSource ? State::KeptSource
                         : Stopped(result)     ? State::Stopped
                                               : State::Skipped;
            if (conversion.keptSource) {
                row->after = conversion.outputBytes;
                // Without a name in the result, the planned one stays.
                if (!result.output.empty())
                    row->output = result.output;
            }
            break;
        default:
            row->state = State::Failed;
            break;
        }
        Changed(result.source);
    }

    // Left when the run was stopped, begun or not.
    static bool Stopped(const BatchResult &result)
    {
        // A name before "::" is looked up among types and namespaces only, so Outcome::Interrupted
        // means the conversion's enum and not the column called Outcome.
        return result.outcome == BatchResult::Outcome::Skipped && !result.conversion.keptSource &&
               result.conversion.outcome == Outcome::Interrupted;
    }

    const std::vector<Row> &Rows() const { return rows_; }
    // What the rows' results add up to, as the batch counts them.
    BatchTally Tally() const
    {
        // Counted afresh from the rows at each call, so removed rows drop out with no total to
        // correct.
        BatchTally tally;
        for (const Row &row : rows_)
            if (row.result)
                tally.Add(*row.result);
        return tally;
    }
    const Row &At(int row) const { return rows_[static_cast<std::size_t>(row)]; }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A valid parent is a cell, and cells of a table have no children.
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : Columns;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        // One name for each column, in the order of Column. The macro only marks the texts for
        // translation; tr looks them up at run time, so a change of language needs no change here.
        static const char *const kNames[] = {QT_TRANSLATE_NOOP("BatchListModel", "Name"),
                                             QT_TRANSLATE_NOOP("BatchListModel", "Before"),
                                             QT_TRANSLATE_NOOP("BatchListModel", "After"),
                                             QT_TRANSLATE_NOOP("BatchListModel", "Change"),
                                             QT_TRANSLATE_NOOP("BatchListModel", "Quality"),
                                             QT_TRANSLATE_NOOP("BatchListModel", "Result")};
        return tr(kNames[section]);
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // The index must be a valid one of this model: its row is used unchecked.
        const Row &row = rows_[static_cast<std::size_t>(index.row())];
        // Only these two states have a final size; in the others the size after and the change
        // stay blank.
        const bool sized = row.state == State::Converted || row.state == State::KeptSource;
        if (role == Qt::UserRole) {
            // What the columns sort by: sizes as numbers.
            switch (index.column()) {
            case Before:
                return QVariant::fromValue<qulonglong>(row.before);
            case After:
                return QVariant::fromValue<qulonglong>(sized ? row.after : 0);
            case Change:
                // The ratio of the sizes, 0.25 for 1000 bytes turned into 250. A row without one
                // gets 2.0 and so sorts behind those that shrank.
                return sized && row.before > 0 ? static_cast<double>(row.after) / row.before : 2.0;
            default:
                // The other columns sort by the text they show.
                return data(index, Qt::DisplayRole);
            }
        }
        if (role == Qt::ToolTipRole) {
            const QString written =
                sized && !row.output.empty()
                    ? tr("Written to %1").arg(QString::fromStdString(row.output))
                    : QString();
            // A long result is cut to the column's width: here it is whole.
            if (index.column() == Outcome)
                return written.isEmpty() ? OutcomeText(row)
                                         : OutcomeText(row) + QLatin1Char('\n') + written;
            return written.isEmpty() ? QVariant() : QVariant(written);
        }
        if (role == Qt::TextAlignmentRole)
            return index.column() >= Before && index.column() <= Change
                       ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                       : QVariant();
        if (role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case Name:
            return row.name;
        case Before:
            return row.before > 0 ? SizeText(row.before) : QString();
        case After:
            return sized ? SizeText(row.after) : QString();
        case Change:
            return sized ? ChangeText(row.before, row.after) : QString();
        case Quality:
            return row.quality;
        case Outcome:
            return OutcomeText(row);
        default:
            return {};
        }
    }

    // The batch's reason in the window's words.
    static QString Reason(const std::string &reason)
    {
        // The hint names the option that would let the file be written, so it is added only for
        // this one reason.
        return CoreText(reason) + (reason == kOutputExists
                                       ? tr(" (\"Replace outputs that exist\" replaces it)")
                                       : QString());
    }

    static QString OutcomeText(const Row &row)
    {
        switch (row.state) {
        case State::Waiting:
            return tr("waiting");
        case State::Converting:
            return tr("converting");
        case State::Converted:
            return row.reason.isEmpty() ? tr("converted") : tr("converted: %1").arg(row.reason);
        case State::KeptSource:
            return tr("kept the source's picture");
        case State::Skipped:
            return tr("skipped: %1").arg(row.reason);
        case State::Failed:
            return tr("failed: %1").arg(row.reason);
        case State::Stopped:
            // Leaves the switch for the return below it. With no default, a compiler can warn when
            // a new State has no text here.
            break;
        }
        return tr("stopped");
    }

private:
    // "71, chosen by look": the quality column's text.
    static QString QualityText(const ConversionResult &conversion)
    {
        // The number alone where the core's words would say "quality 71".
        QString text = QualityChoiceText(conversion.quality, conversion.basis, conversion.colours);
        // The prefix to cut, built by the same function that made the text, so the two match in
        // any language: "quality 71, chosen by look" becomes "71, chosen by look". With a colour
        // count, or a quality of 0, the text stays whole.
        const QString quality = QualityChoiceText(conversion.quality, QualityBasis::Set);
        if (conversion.colours == 0 && conversion.quality != 0 && text.startsWith(quality))
            text.replace(0, quality.size(), QString::number(conversion.quality));
        return text;
    }

    static std::string FileName(const std::string &path)
    {
        return std::filesystem::path(path).filename().string();
    }

    // Must run after each change to the number or order of rows. If two rows shared a source, the
    // later one would be the one found.
    void Reindex()
    {
        index_.clear();
        for (std::size_t i = 0; i < rows_.size(); ++i)
            index_[rows_[i].source] = static_cast<int>(i);
    }

    // The pointer leads into rows_ and holds only until rows are added or removed; null when the
    // source is unknown.
    Row *Find(const std::string &source)
    {
        const auto found = index_.find(source);
        return found == index_.end() ? nullptr : &rows_[static_cast<std::size_t>(found->second)];
    }

    void Changed(const std::string &source)
    {
        // at() throws for an unknown source, so callers come here only after Find has succeeded.
        const int row = index_.at(source);
        // Covers the full row, since a new state can alter the sizes, the change and the result
        // together.
        emit dataChanged(index(row, 0), index(row, Columns - 1));
    }

    std::vector<Row> rows_;
    std::map<std::string, int> index_;
};
