import { toast } from "sonner";

export interface ToastOptions {
  description?: string;
  action?: { label: string; onClick: () => void };
  duration?: number;
}

export const notify = {
  success: (title: string, o: ToastOptions = {}) => toast.success(title, o),
  error: (title: string, o: ToastOptions = {}) => toast.error(title, o),
  info: (title: string, o: ToastOptions = {}) => toast.info(title, o),
};
