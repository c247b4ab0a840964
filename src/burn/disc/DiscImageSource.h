// Inside the disc layer only: the image's libisofs sector source, which libburn reads as a track.
#pragma once

class DiscImageStream;

// The source (a libisofs burn_source, layout-identical to libburn's), still owned by the image.
void* DiscImageSectorSource(DiscImageStream& image);
