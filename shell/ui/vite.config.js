import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';

// The font packages' style sheets name a WOFF 2.0 file and a WOFF 1.0 fallback
// for each face; every engine the chrome runs in reads WOFF 2.0, so the
// fallback is dropped rather than embedded. Runs on the style sheet after
// Tailwind has inlined its imports and before Vite resolves the URLs.
function woff2Only() {
  return {
    name: 'ombrix-woff2-only',
    enforce: 'pre',
    transform(code, id) {
      if (!/\.css(\?|$)/.test(id) || !code.includes('.woff')) return null;
      return { code: code.replace(/,\s*url\([^)]*\.woff\)\s*format\(['"]woff['"]\)/g, ''), map: null };
    },
  };
}

// The pure address and page-security functions as one ES module in dist-lib/,
// for tools that run them outside the chrome (`vite build --mode lib`).
const LIB_CONFIG = {
  build: {
    outDir: 'dist-lib',
    emptyOutDir: true,
    sourcemap: false,
    reportCompressedSize: false,
    minify: false,
    lib: { entry: 'src/lib/public-lib.js', formats: ['es'], fileName: () => 'index.js' },
  },
};

// The shell embeds dist/ and serves it at ombrix-app://chrome/. Every script is
// an external module so the document's policy admits them by hash alone.
const CHROME_CONFIG = {
  plugins: [react(), tailwindcss(), woff2Only()],
  base: '/',
  build: {
    outDir: 'dist',
    assetsDir: 'assets',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    sourcemap: false,
    reportCompressedSize: false,
    // The chrome is read from the program's embedded assets, never over a
    // network, so one main chunk of the whole chrome is fine.
    chunkSizeWarningLimit: 1024,
  },
  test: {
    environment: 'happy-dom',
    include: ['tests/**/*.test.{js,jsx}'],
    // A test that takes half a second alone can take ten beside a full parallel
    // test run; the default five seconds then fails tests that are only slow.
    testTimeout: 30000,
    hookTimeout: 30000,
  },
};

export default defineConfig(({ mode }) => (mode === 'lib' ? LIB_CONFIG : CHROME_CONFIG));
