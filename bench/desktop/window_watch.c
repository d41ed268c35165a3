/* Starts a program and reports, from outside, when its window first shows its start screen and how
 * much memory all of its processes hold once it has settled. Nothing inside the measured program
 * is needed, so the shell and the anchor program are measured the same way.
 *
 *   quillory-window-watch [--title TITLE] [--dark-pixels N] [--settle SECONDS] [--timeout SECONDS]
 *                         [--frame FILE.ppm] [--frames SECONDS] -- PROGRAM [ARGS...]
 *
 * The clock starts just before the program is started. The window is found by its title among the
 * X server's top-level windows (the benchmark runs on a private X server without a window manager)
 * and its image is read every 5 ms; the start screen counts as shown once at least half of the image
 * is light (a page's background, not the black of a window not yet drawn) and at least N pixels are
 * near-black (default 500: a heading's text, which a muted "Loading…" line does not reach). After that the program gets the settle time (default 3 s), then the
 * proportional set size (PSS) of the program and every process it started is summed from
 * /proc/PID/smaps_rollup, the program is ended, and one line is printed:
 *
 *   first_frame_ms=1234.5 cpu_ms=1830 pss_kib=254321 processes=3 WebKitWebProcess=123456 ...
 *
 * cpu_ms is the CPU time all its processes had used when the start screen was seen: less
 * disturbed than the wall time when other work shares the machine.
 *
 * --frames counts, for that many seconds after the start screen, the frames that actually reach the
 * screen: a strip at the window's left edge is read every 2 ms and each change is one frame. It adds
 * presented=N (changes), span_ms (first to last change), fps (changes per second over that span)
 * longest_gap_ms (the longest wait for a new frame within it) and frames_cpu_ms (the CPU time all
 * its processes used meanwhile): what a user sees of a scroll, whichever way the web view draws,
 * and what it costs.
 *
 * Exit status 1 when the window does not show its start screen within the timeout (default 30 s).
 */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec * 1000.0 + (double)ts.tv_nsec / 1e6;
}

static void sleep_ms(double ms) {
  struct timespec ts = {(time_t)(ms / 1000), (long)((ms - (double)(time_t)(ms / 1000) * 1000) * 1e6)};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

/* Windows come and go while the program starts; a request on one that has gone is not an error here. */
static int ignore_x_errors(Display* d, XErrorEvent* e) {
  (void)d;
  (void)e;
  return 0;
}

static Window find_window(Display* d, const char* title) {
  Window root_return, parent, *children = NULL;
  unsigned int n = 0;
  Window found = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root_return, &parent, &children, &n)) return 0;
  for (unsigned int i = 0; i < n && !found; ++i) {
    char* name = NULL;
    if (XFetchName(d, children[i], &name) && name != NULL) {
      XWindowAttributes a;
      if (strcmp(name, title) == 0 && XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable) {
        found = children[i];
      }
      XFree(name);
    }
  }
  if (children != NULL) XFree(children);
  return found;
}

static int mask_shift(unsigned long mask) {
  int s = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++s;
  }
  return s;
}

static void pixel_rgb(XImage* img, int x, int y, unsigned* r, unsigned* g, unsigned* b) {
  const unsigned long p = XGetPixel(img, x, y);
  *r = (unsigned)((p & img->red_mask) >> mask_shift(img->red_mask)) & 0xff;
  *g = (unsigned)((p & img->green_mask) >> mask_shift(img->green_mask)) & 0xff;
  *b = (unsigned)((p & img->blue_mask) >> mask_shift(img->blue_mask)) & 0xff;
}

/* Whether the image shows dark text on a light page: at least `threshold` near-black pixels and at
 * least half of them light. */
static int shows_text(XImage* img, long threshold) {
  long dark = 0, light = 0;
  const int fast = img->bits_per_pixel == 32 && img->red_mask == 0xff0000 && img->green_mask == 0xff00 &&
                   img->blue_mask == 0xff && img->byte_order == LSBFirst;
  for (int y = 0; y < img->height; ++y) {
    const unsigned char* row = (const unsigned char*)img->data + (long)y * img->bytes_per_line;
    for (int x = 0; x < img->width; ++x) {
      unsigned r, g, b;
      if (fast) {
        b = row[4 * x];
        g = row[4 * x + 1];
        r = row[4 * x + 2];
      } else {
        pixel_rgb(img, x, y, &r, &g, &b);
      }
      if (r < 64 && g < 64 && b < 64) ++dark;
      if (r > 192 && g > 192 && b > 192) ++light;
    }
  }
  return dark >= threshold && light * 2 >= (long)img->width * img->height;
}

static void write_ppm(XImage* img, const char* path) {
  FILE* f = fopen(path, "wb");
  if (f == NULL) return;
  fprintf(f, "P6\n%d %d\n255\n", img->width, img->height);
  for (int y = 0; y < img->height; ++y) {
    for (int x = 0; x < img->width; ++x) {
      unsigned r, g, b;
      pixel_rgb(img, x, y, &r, &g, &b);
      const unsigned char px[3] = {(unsigned char)r, (unsigned char)g, (unsigned char)b};
      fwrite(px, 1, 3, f);
    }
  }
  fclose(f);
}

/* The program's process and all of its descendants, found through /proc/PID/stat. */
#define MAX_PROCS 256
static int descendants(pid_t root, pid_t* out) {
  pid_t pids[4096], ppids[4096];
  int n = 0;
  DIR* proc = opendir("/proc");
  if (proc == NULL) return 0;
  struct dirent* e;
  while ((e = readdir(proc)) != NULL && n < 4096) {
    char* end;
    const long pid = strtol(e->d_name, &end, 10);
    if (*end != '\0' || pid <= 0) continue;
    char path[64], buf[1024];
    snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    FILE* f = fopen(path, "r");
    if (f == NULL) continue;
    const size_t len = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    buf[len] = '\0';
    const char* close_paren = strrchr(buf, ')');
    long ppid;
    char state;
    if (close_paren == NULL || sscanf(close_paren + 1, " %c %ld", &state, &ppid) != 2) continue;
    pids[n] = (pid_t)pid;
    ppids[n] = (pid_t)ppid;
    ++n;
  }
  closedir(proc);
  int count = 0;
  out[count++] = root;
  for (int i = 0; i < count && count < MAX_PROCS; ++i) {
    for (int j = 0; j < n && count < MAX_PROCS; ++j) {
      if (ppids[j] == out[i]) out[count++] = pids[j];
    }
  }
  return count;
}

/* CPU time (user and system) that a process has used so far, in milliseconds. */
static double cpu_ms(pid_t pid) {
  char path[64], buf[1024];
  snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
  FILE* f = fopen(path, "r");
  if (f == NULL) return 0;
  const size_t len = fread(buf, 1, sizeof buf - 1, f);
  fclose(f);
  buf[len] = '\0';
  const char* p = strrchr(buf, ')');
  unsigned long utime = 0, stime = 0;
  /* After the name: state, then fields 4 to 13, then utime and stime (fields 14 and 15). */
  if (p == NULL || sscanf(p + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2) return 0;
  return (double)(utime + stime) * 1000.0 / (double)sysconf(_SC_CLK_TCK);
}

static long pss_kib(pid_t pid) {
  char path[64], line[256];
  snprintf(path, sizeof path, "/proc/%d/smaps_rollup", (int)pid);
  FILE* f = fopen(path, "r");
  if (f == NULL) return 0;
  long kib = 0;
  while (fgets(line, sizeof line, f) != NULL) {
    if (sscanf(line, "Pss: %ld kB", &kib) == 1) break;
  }
  fclose(f);
  return kib;
}

static void process_name(pid_t pid, char* out, size_t size) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/comm", (int)pid);
  FILE* f = fopen(path, "r");
  out[0] = '\0';
  if (f == NULL) return;
  if (fgets(out, (int)size, f) != NULL) out[strcspn(out, "\n")] = '\0';
  fclose(f);
  for (char* c = out; *c; ++c) {
    if (*c == ' ' || *c == '=') *c = '_';
  }
}

static double tree_cpu_ms(pid_t root) {
  pid_t procs[MAX_PROCS];
  const int n = descendants(root, procs);
  double total = 0;
  for (int p = 0; p < n; ++p) total += cpu_ms(procs[p]);
  return total;
}

/* Frames that reach the window within `seconds`, as changes of a strip at its left edge. */
static void count_frames(Display* d, Window window, pid_t program, double seconds, char* out, size_t size) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, window, &a)) {
    snprintf(out, size, " presented=0");
    return;
  }
  const unsigned width = a.width < 40 ? (unsigned)a.width : 40;
  const double cpu_before = tree_cpu_ms(program);
  const double until = now_ms() + seconds * 1000;
  unsigned long long previous = 0;
  double first = -1, last = -1, longest = 0;
  long changes = -1; /* the first sample is the starting picture, not a change */
  while (now_ms() < until) {
    const double t = now_ms();
    XImage* img = XGetImage(d, window, 0, 0, width, (unsigned)a.height, AllPlanes, ZPixmap);
    if (img != NULL) {
      unsigned long long h = 1469598103934665603ULL; /* FNV-1a */
      const size_t n = (size_t)img->bytes_per_line * (size_t)img->height;
      for (size_t i = 0; i < n; ++i) h = (h ^ (unsigned char)img->data[i]) * 1099511628211ULL;
      XDestroyImage(img);
      if (changes < 0 || h != previous) {
        if (changes >= 0) {
          if (first < 0) first = t;
          if (last >= 0 && t - last > longest) longest = t - last;
          last = t;
        }
        ++changes;
        previous = h;
      }
    }
    sleep_ms(2);
  }
  const double cpu = tree_cpu_ms(program) - cpu_before;
  const double span = first >= 0 ? last - first : 0;
  snprintf(out, size, " presented=%ld span_ms=%.0f fps=%.1f longest_gap_ms=%.0f frames_cpu_ms=%.0f",
           changes < 0 ? 0 : changes, span, span > 0 ? (double)(changes - 1) * 1000.0 / span : 0, longest, cpu);
}

static int usage(void) {
  fprintf(stderr,
          "usage: quillory-window-watch [--title TITLE] [--dark-pixels N] [--settle SECONDS] [--timeout SECONDS]\n"
          "                             [--frame FILE.ppm] [--frames SECONDS] -- PROGRAM [ARGS...]\n");
  return 2;
}

int main(int argc, char** argv) {
  const char* title = "Costume Quillory";
  const char* frame_file = NULL;
  long threshold = 500;
  double settle_s = 3, timeout_s = 30, frames_s = 0;
  int i = 1;
  for (; i < argc; ++i) {
    if (strcmp(argv[i], "--") == 0) {
      ++i;
      break;
    }
    if (i + 1 >= argc) return usage();
    if (strcmp(argv[i], "--title") == 0) {
      title = argv[++i];
    } else if (strcmp(argv[i], "--dark-pixels") == 0) {
      threshold = atol(argv[++i]);
    } else if (strcmp(argv[i], "--settle") == 0) {
      settle_s = atof(argv[++i]);
    } else if (strcmp(argv[i], "--timeout") == 0) {
      timeout_s = atof(argv[++i]);
    } else if (strcmp(argv[i], "--frames") == 0) {
      frames_s = atof(argv[++i]);
    } else if (strcmp(argv[i], "--frame") == 0) {
      frame_file = argv[++i];
    } else {
      return usage();
    }
  }
  if (i >= argc) return usage();

  Display* d = XOpenDisplay(NULL);
  if (d == NULL) {
    fprintf(stderr, "quillory-window-watch: cannot open the display\n");
    return 2;
  }
  XSetErrorHandler(ignore_x_errors);

  const double start = now_ms();
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[i], argv + i);
    perror("quillory-window-watch: exec");
    _exit(127);
  }

  double first_frame = -1, start_cpu = 0;
  Window window = 0;
  while (now_ms() - start < timeout_s * 1000) {
    int status;
    if (waitpid(child, &status, WNOHANG) == child) break;
    if (window == 0) window = find_window(d, title);
    if (window != 0) {
      const double taken = now_ms();
      XWindowAttributes a;
      XImage* img = NULL;
      if (XGetWindowAttributes(d, window, &a)) {
        img = XGetImage(d, window, 0, 0, (unsigned)a.width, (unsigned)a.height, AllPlanes, ZPixmap);
      }
      if (img != NULL) {
        if (shows_text(img, threshold)) {
          first_frame = taken - start;
          start_cpu = tree_cpu_ms(child);
          if (frame_file != NULL) write_ppm(img, frame_file);
          XDestroyImage(img);
          break;
        }
        XDestroyImage(img);
      }
    }
    sleep_ms(5);
  }

  int ok = first_frame >= 0;
  char frames[160] = "";
  if (ok && frames_s > 0) count_frames(d, window, child, frames_s, frames, sizeof frames);
  if (ok) {
    sleep_ms(settle_s * 1000);
    pid_t procs[MAX_PROCS];
    const int n = descendants(child, procs);
    long total = 0;
    char detail[4096] = "";
    size_t used = 0;
    for (int p = 0; p < n; ++p) {
      const long kib = pss_kib(procs[p]);
      char name[64];
      process_name(procs[p], name, sizeof name);
      total += kib;
      used += (size_t)snprintf(detail + used, used < sizeof detail ? sizeof detail - used : 0, " %s=%ld", name, kib);
    }
    printf("first_frame_ms=%.1f cpu_ms=%.0f pss_kib=%ld processes=%d%s%s\n", first_frame, start_cpu, total, n, frames,
           detail);
  } else {
    printf("first_frame_ms=-1 cpu_ms=-1 pss_kib=-1 processes=0\n");
  }
  fflush(stdout);

  /* End the program and whatever it started. */
  pid_t procs[MAX_PROCS];
  const int n = descendants(child, procs);
  kill(child, SIGTERM);
  for (int t = 0; t < 100 && waitpid(child, NULL, WNOHANG) == 0; ++t) sleep_ms(50);
  kill(child, SIGKILL);
  waitpid(child, NULL, 0);
  for (int p = 1; p < n; ++p) kill(procs[p], SIGKILL);
  XCloseDisplay(d);
  return ok ? 0 : 1;
}
