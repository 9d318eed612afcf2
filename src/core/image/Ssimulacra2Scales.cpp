#include "core/image/Ssimulacra2Scales.h"

#include <cstddef>
#include <utility>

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

// The tool's blur, plane by plane, into a picture already made.
jxl::Status BlurInto(Blur &blur, const Image3F &in, Image3F &out)
{
    JXL_RETURN_IF_ERROR(blur.ShrinkTo(in.xsize(), in.ysize()));
    JXL_RETURN_IF_ERROR(out.ShrinkTo(in.xsize(), in.ysize()));
    for (std::size_t plane = 0; plane < 3; ++plane)
        JXL_RETURN_IF_ERROR(blur.BlurPlane(in.Plane(plane), &out.Plane(plane)));
    return true;
}

// As the tool goes: a scale is made while the one before was at least 8 × 8.
bool LastScale(const Image3F &colours)
{
    return colours.xsize() < 8 || colours.ysize() < 8;
}

} // namespace

jxl::StatusOr<Ssimulacra2Scales> Ssimulacra2Scales::Make(jxl::ImageBundle &reference)
{
    Ssimulacra2Scales held;
    JXL_ASSIGN_OR_RETURN(Image3F squares, Scratch(reference));
    JXL_ASSIGN_OR_RETURN(Blur blur, Blur::Create(reference.xsize(), reference.ysize()));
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
        JXL_RETURN_IF_ERROR(squares.ShrinkTo(reference.xsize(), reference.ysize()));
        Multiply(level.colours, level.colours, &squares);
        JXL_RETURN_IF_ERROR(BlurInto(blur, squares, level.squaresBlurred));
        JXL_RETURN_IF_ERROR(BlurInto(blur, level.colours, level.blurred));
        held.scales_.push_back(std::move(level));
    }
    return held;
}

jxl::StatusOr<Msssim> Ssimulacra2Scales::Compare(jxl::ImageBundle &candidate) const
{
    if (scales_.empty() || candidate.xsize() != scales_.front().colours.xsize() ||
        candidate.ysize() != scales_.front().colours.ysize())
        return JXL_FAILURE("not the reference's size");
    JXL_ASSIGN_OR_RETURN(Image3F colours, Scratch(candidate));
    JXL_ASSIGN_OR_RETURN(Image3F products, Scratch(candidate));
    JXL_ASSIGN_OR_RETURN(Image3F blurred, Scratch(candidate));
    JXL_ASSIGN_OR_RETURN(Image3F squaresBlurred, Scratch(candidate));
    JXL_ASSIGN_OR_RETURN(Image3F productsBlurred, Scratch(candidate));
    JXL_ASSIGN_OR_RETURN(Blur blur, Blur::Create(candidate.xsize(), candidate.ysize()));
    Msssim measured;
    for (std::size_t scale = 0; scale < scales_.size(); ++scale) {
        if (scale)
            JXL_RETURN_IF_ERROR(Halve(candidate));
        const Scale &reference = scales_[scale];
        JXL_RETURN_IF_ERROR(ColoursInto(candidate, colours));
        JXL_RETURN_IF_ERROR(products.ShrinkTo(colours.xsize(), colours.ysize()));
        Multiply(colours, colours, &products);
        JXL_RETURN_IF_ERROR(BlurInto(blur, products, squaresBlurred));
        Multiply(reference.colours, colours, &products);
        JXL_RETURN_IF_ERROR(BlurInto(blur, products, productsBlurred));
        JXL_RETURN_IF_ERROR(BlurInto(blur, colours, blurred));
        MsssimScale figures;
        SSIMMap(reference.blurred, blurred, reference.squaresBlurred, squaresBlurred,
                productsBlurred, figures.avg_ssim);
        EdgeDiffMap(reference.colours, reference.blurred, colours, blurred, figures.avg_edgediff);
        measured.scales.push_back(figures);
    }
    return measured;
}
