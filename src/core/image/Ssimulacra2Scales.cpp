#include "core/image/Ssimulacra2Scales.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <utility>
#include <vector>

#include "core/image/JudgeThreads.h"

// The tool's own source, from the tarball the build unpacked: its steps (the blur, the
// maps, the colours) are its file's own, and this unit takes them apart. It makes the
// tool's ComputeSSIMULACRA2 and Msssim::Score too, which the judges' library then holds
// in place of the tool's.
#include "tools/ssimulacra2.cc" // NOLINT(bugprone-suspicious-include)

namespace {

// The tool's next scale of a picture in linear light: half each way.
jxl::Status Halve(jxl::ImageBundle &linear)
{
    JXL_ASSIGN_OR_RETURN(Image3F half, Downsample(*linear.color(), 2, 2));
    return linear.SetFromImage(std::move(half), jxl::ColorEncoding::LinearSRGB(linear.IsGray()));
}

// Pictures of the first scale's size, shrunk for each smaller one: the pool that made
// them makes the next trial's from the same blocks.
jxl::StatusOr<Image3F> Scratch(const jxl::ImageBundle &picture)
{
    return Image3F::Create(picture.memory_manager(), picture.xsize(), picture.ysize());
}

jxl::Status ColoursInto(const jxl::ImageBundle &linear, Image3F &colours)
{
    JXL_RETURN_IF_ERROR(colours.ShrinkTo(linear.xsize(), linear.ysize()));
    JXL_RETURN_IF_ERROR(jxl::ToXYB(linear, nullptr, &colours, *JxlGetDefaultCms(), nullptr));
    MakePositiveXYB(colours);
    return true;
}

// The tool's Multiply, of one plane.
void MultiplyPlane(const ImageF &a, const ImageF &b, ImageF &product)
{
    for (std::size_t y = 0; y < a.ysize(); ++y) {
        const float *JXL_RESTRICT in1 = a.ConstRow(y);
        const float *JXL_RESTRICT in2 = b.ConstRow(y);
        float *JXL_RESTRICT out = product.Row(y);
        for (std::size_t x = 0; x < a.xsize(); ++x)
            out[x] = in1[x] * in2[x];
    }
}

// As the tool goes: a scale is made while the one before was at least 8 × 8.
bool LastScale(const Image3F &colours)
{
    return colours.xsize() < 8 || colours.ysize() < 8;
}

} // namespace

jxl::StatusOr<Ssimulacra2Scales> Ssimulacra2Scales::Make(jxl::ImageBundle &reference, int threads)
{
    threads = std::max(1, std::min(threads, kMostJudgeThreads));
    Ssimulacra2Scales held;
    // Every scale's colours first, as the picture halves in place; then their blurs and
    // those of their squares, a plane at a time on the threads.
    for (int scale = 0; scale < kNumScales; ++scale) {
        if (scale) {
            if (LastScale(held.scales_.back().colours))
                break;
            JXL_RETURN_IF_ERROR(Halve(reference));
        }
        Scale level;
        JXL_ASSIGN_OR_RETURN(level.colours, Scratch(reference));
        JXL_ASSIGN_OR_RETURN(level.blurred, Scratch(reference));
        JXL_ASSIGN_OR_RETURN(level.squaresBlurred, Scratch(reference));
        JXL_RETURN_IF_ERROR(ColoursInto(reference, level.colours));
        held.scales_.push_back(std::move(level));
    }
    // Each thread's blur, and its plane for the squares it blurs.
    const std::size_t xsize = held.scales_.front().colours.xsize();
    const std::size_t ysize = held.scales_.front().colours.ysize();
    std::vector<Blur> blurs;
    std::vector<ImageF> squares;
    for (int slot = 0; slot < threads; ++slot) {
        JXL_ASSIGN_OR_RETURN(Blur blur, Blur::Create(xsize, ysize));
        blurs.push_back(std::move(blur));
        JXL_ASSIGN_OR_RETURN(ImageF plane,
                             ImageF::Create(reference.memory_manager(), xsize, ysize));
        squares.push_back(std::move(plane));
    }
    // Two tasks a plane: the blur of its colours, and that of their squares.
    const std::size_t count = held.scales_.size() * 3 * 2;
    const bool blurred = RunJudgeTasks(threads, count, [&](std::size_t index, int slot) {
        Scale &level = held.scales_[index / 6];
        const std::size_t plane = index / 2 % 3;
        const ImageF &colours = level.colours.Plane(plane);
        Blur &blur = blurs[slot];
        if (!blur.ShrinkTo(colours.xsize(), colours.ysize()))
            return false;
        if (index % 2 == 0)
            return static_cast<bool>(blur.BlurPlane(colours, &level.blurred.Plane(plane)));
        ImageF &square = squares[slot];
        if (!square.ShrinkTo(colours.xsize(), colours.ysize()))
            return false;
        MultiplyPlane(colours, colours, square);
        return static_cast<bool>(blur.BlurPlane(square, &level.squaresBlurred.Plane(plane)));
    });
    if (!blurred)
        return JXL_FAILURE("a scale's blur failed");
    return held;
}

jxl::StatusOr<Msssim> Ssimulacra2Scales::Compare(jxl::ImageBundle &candidate, int threads) const
{
    if (scales_.empty() || candidate.xsize() != scales_.front().colours.xsize() ||
        candidate.ysize() != scales_.front().colours.ysize())
        return JXL_FAILURE("not the reference's size");
    threads = std::max(1, std::min(threads, kMostJudgeThreads));
    // The candidate's side of every scale, made first: its colours go on halving the
    // picture in place.
    struct Side {
        Image3F colours;
        Image3F blurred;
        Image3F squaresBlurred;
        Image3F productsBlurred;
        MsssimScale figures;
    };
    std::vector<Side> sides(scales_.size());
    for (std::size_t scale = 0; scale < scales_.size(); ++scale) {
        if (scale)
            JXL_RETURN_IF_ERROR(Halve(candidate));
        Side &side = sides[scale];
        for (Image3F *image :
             {&side.colours, &side.blurred, &side.squaresBlurred, &side.productsBlurred}) {
            JXL_ASSIGN_OR_RETURN(*image, Image3F::Create(candidate.memory_manager(),
                                                         candidate.xsize(), candidate.ysize()));
        }
        JXL_RETURN_IF_ERROR(ColoursInto(candidate, side.colours));
    }
    // Each thread's blur, and its plane for the squares or products it blurs.
    const std::size_t xsize = scales_.front().colours.xsize();
    const std::size_t ysize = scales_.front().colours.ysize();
    std::vector<Blur> blurs;
    std::vector<ImageF> planes;
    for (int slot = 0; slot < threads; ++slot) {
        JXL_ASSIGN_OR_RETURN(Blur blur, Blur::Create(xsize, ysize));
        blurs.push_back(std::move(blur));
        JXL_ASSIGN_OR_RETURN(ImageF plane,
                             ImageF::Create(candidate.memory_manager(), xsize, ysize));
        planes.push_back(std::move(plane));
    }

    // Each scale's work in the order the tool's figures need it: a plane's blur of its
    // colours, of their squares and of their products with the reference's, then the
    // edge map once the colours are blurred and the SSIM map once all are. The maps read
    // every plane, the largest one about half the work: it starts while the scale's
    // other blurs are made.
    enum class Step { Colours, Squares, Products, Edges, Ssim };
    struct Task {
        Step step;
        std::size_t scale;
        std::size_t plane;
    };
    std::vector<Task> tasks;
    for (std::size_t scale = 0; scale < scales_.size(); ++scale) {
        for (const Step step : {Step::Colours, Step::Squares})
            for (std::size_t plane = 0; plane < 3; ++plane)
                tasks.push_back({step, scale, plane});
        tasks.push_back({Step::Edges, scale, 0});
        for (std::size_t plane = 0; plane < 3; ++plane)
            tasks.push_back({Step::Products, scale, plane});
        tasks.push_back({Step::Ssim, scale, 0});
    }
    // Where each scale's tasks start, and whether each is done: a map waits for the
    // blurs before it, which are always handed out first.
    constexpr std::size_t kPerScale = 11;
    std::vector<std::atomic<bool>> done(tasks.size());
    std::atomic<bool> broken = false;
    const auto awaitBefore = [&](std::size_t index, std::size_t count) {
        const std::size_t first = index / kPerScale * kPerScale;
        for (std::size_t at = first; at < first + count; ++at) {
            if (tasks[at].step == Step::Edges)
                continue;
            done[at].wait(false);
        }
        return !broken;
    };
    const auto blurInto = [&](int slot, const ImageF &in, ImageF &out) {
        Blur &blur = blurs[slot];
        return blur.ShrinkTo(in.xsize(), in.ysize()) && blur.BlurPlane(in, &out);
    };
    const auto run = [&](std::size_t index, int slot) {
        const Task &task = tasks[index];
        const Scale &reference = scales_[task.scale];
        Side &side = sides[task.scale];
        const ImageF &colours = side.colours.Plane(task.plane);
        ImageF &scratch = planes[slot];
        switch (task.step) {
        case Step::Colours:
            return blurInto(slot, colours, side.blurred.Plane(task.plane));
        case Step::Squares:
            if (!scratch.ShrinkTo(colours.xsize(), colours.ysize()))
                return false;
            MultiplyPlane(colours, colours, scratch);
            return blurInto(slot, scratch, side.squaresBlurred.Plane(task.plane));
        case Step::Products:
            if (!scratch.ShrinkTo(colours.xsize(), colours.ysize()))
                return false;
            MultiplyPlane(reference.colours.Plane(task.plane), colours, scratch);
            return blurInto(slot, scratch, side.productsBlurred.Plane(task.plane));
        case Step::Edges:
            if (!awaitBefore(index, 3))
                return false;
            EdgeDiffMap(reference.colours, reference.blurred, side.colours, side.blurred,
                        side.figures.avg_edgediff);
            return true;
        case Step::Ssim:
            if (!awaitBefore(index, kPerScale - 1))
                return false;
            SSIMMap(reference.blurred, side.blurred, reference.squaresBlurred, side.squaresBlurred,
                    side.productsBlurred, side.figures.avg_ssim);
            return true;
        }
        return false;
    };
    const bool measured = RunJudgeTasks(threads, tasks.size(), [&](std::size_t index, int slot) {
        // Done even when it failed or threw, so that no map waits for it for ever.
        struct Mark {
            std::atomic<bool> &done;
            std::atomic<bool> &broken;
            bool ok = false;
            ~Mark()
            {
                if (!ok)
                    broken = true;
                done = true;
                done.notify_all();
            }
        } mark{done[index], broken};
        mark.ok = run(index, slot);
        return mark.ok;
    });
    if (!measured)
        return JXL_FAILURE("a scale's comparison failed");
    Msssim measuredScales;
    for (const Side &side : sides)
        measuredScales.scales.push_back(side.figures);
    return measuredScales;
}
