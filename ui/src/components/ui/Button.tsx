import { forwardRef, type ButtonHTMLAttributes } from "react";
import { cn } from "./cn";

type Variant = "primary" | "secondary" | "outline" | "ghost" | "danger";
type VariantClass = Variant | "primaryLight";
type Size = "sm" | "md" | "icon";

const variants: Record<VariantClass, string> = {
  primary:
    "bg-primary text-primary-foreground hover:bg-primary/90 shadow-[0_0_0_1px_hsl(var(--primary)/0.4),0_6px_20px_-6px_hsl(var(--primary)/0.6)]",
  // White on the light theme's cyan is below AA contrast; a darker cyan keeps the button readable.
  primaryLight: "[.light_&]:bg-[hsl(184_92%_25%)] [.light_&]:hover:bg-[hsl(184_92%_30%)]",
  secondary: "bg-secondary text-foreground hover:bg-secondary/70 border border-border",
  outline: "border border-border bg-transparent hover:bg-secondary/60 hover:border-primary/40",
  ghost: "bg-transparent hover:bg-secondary/70",
  danger: "bg-destructive text-destructive-foreground hover:bg-destructive/90",
};
const sizes: Record<Size, string> = {
  sm: "h-8 px-3 text-xs gap-1.5",
  md: "h-9 px-4 text-sm gap-2",
  icon: "h-8 w-8",
};

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  variant?: Variant;
  size?: Size;
}

export const Button = forwardRef<HTMLButtonElement, ButtonProps>(function Button(
  { variant = "secondary", size = "md", className, type = "button", ...rest },
  ref,
) {
  return (
    <button
      ref={ref}
      type={type}
      className={cn(
        "inline-flex items-center justify-center rounded-md font-medium transition-colors",
        "focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring/60 focus-visible:ring-offset-0",
        "disabled:pointer-events-none disabled:opacity-45",
        variants[variant],
        variant === "primary" && variants.primaryLight,
        sizes[size],
        className,
      )}
      {...rest}
    />
  );
});
